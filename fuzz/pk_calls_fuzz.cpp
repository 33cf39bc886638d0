// libFuzzer target over the kernel layer's session: each input is a bounded
// sequence of calls (lists made, filled, read, appended and deleted; points
// made and read; parameters set; blocks handed out and freed; marks set and
// rolled back to, with tags, positions and counts taken from the input, good
// or bad). Beside the layer the target keeps its own model of the session,
// copied whole at every mark, and stops on the first disagreement:
//   - every call answers with a code, and a failed call changes nothing;
//   - a new entity gets the next tag (from 1, never reused);
//   - what a read gives matches the model; after every roll-back every tag
//     the session handed out reads back as in the model's copy (dead tags
//     give KI_bad_tag), and so do the parameters;
//   - marks expire as the model says (64 live at most), and ROLBLM fails
//     exactly when no mark is live;
//   - the layer's journal, marks and table hold together after every call,
//     its live entities and live blocks match the model's counts.
// Curves and transformations: random data (positions, directions, radii,
// B-spline dimensions, orders, counts, knots and weights, with buffers as
// long as the counts imply) goes to the curve and transformation calls; a
// failed call makes nothing, and a made curve evaluates to finite points at
// the ends and the middle of its interval, which the model keeps and which
// read back the same after every roll-back. Trims, parts between points,
// transformations applied, evaluation, read-back and the degeneracy fix run
// on the curves made, their lists and blocks released again.
// Surfaces and SP curves: the surface calls, CRSPCU, CRSPTC, OUSPCU and the
// surface fixes get random data (counts bounded, every buffer as long as
// its counts say) and random tags. A failed call makes nothing; a surface
// made evaluates to finite points, and the point kept from its first
// evaluation comes back after every roll-back.
// Bodies: CRTOBY of random topology graphs (the unit box's graph as the
// body builder numbers it, two boxes', a wire's, a closed wire's, a sheet
// pinched at a vertex, or random entities and children, each mutated a few
// times: classes, identifiers, children changed, dropped, repeated,
// negated, moved to another parent, lists shared)
// with random body classes and, sometimes, bad list arguments. A made body
// has the next tags in list order and its tag list after them; a refused
// graph gives a state of 15102 .. 15116 and makes nothing. NEGENT, PIERCE
// and DELENT then work on the bodies: DELENT of a body kills its whole
// graph, of a part of it nothing; PIERCE kills only entities of the face's
// body and makes only new shells. A made body now and then gets geometry
// (points, lines, planes, some of them off) and is completed; a completed
// body's shells are checked by Open CASCADE and its volume read.
// Operations on bodies: sound boxes (the unit box's graph with exact
// geometry, moved) and primitive solids are made beside them, and the
// bodies are checked (CHCKEN and PK_BODY_check, which must find the same
// faults), given tolerances (SETLEN, OUTLEN), measured (MASSPR beside
// PK_TOPOL_eval_mass_props, PK_TOPOL_find_box), sewn (sheets made from
// their faces, or bodies as they are, with bodies twice and dead tags),
// subtracted (from each other and from themselves), mended, repaired,
// merged, simplified, split and offset; every result list and block is
// released. A call that fails, or says it left the body alone, leaves every
// body's digest as it was; some operations run between a mark and a
// roll-back, after which every body is as before. The layer's time budget
// stops an operation that runs past a second.
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_internal.h"
#include "platform/pk/pk_topology.h"
#include "platform/pk/pk_body_digest.h"
#include "platform/pk/pk_topology_graphs.h"

namespace {

using pk_crtoby_test::Graph;
using pk_crtoby_test::closed_wire;
using pk_crtoby_test::number_topology;
using pk_crtoby_test::one_edge_wire;
using pk_crtoby_test::pinched_sheet;
using pk_crtoby_test::two_boxes;
using pk_crtoby_test::unit_box;

constexpr int kMaxCalls = 400;     // calls per input
constexpr int kMaxValues = 40;     // values per fill or read
constexpr int kMaxHeldBlocks = 8;  // blocks held at once
constexpr size_t kMaxListLength = 4096;  // values a list may reach by appends
constexpr int kMaxBodyCalls = 12;  // checks, sewing, subtraction, repairs ... per input
// Time the operations on bodies of one input may take together (more are
// passed over once it is spent), and offsets per input: Open CASCADE's
// offset of a shape much smaller than the distance runs for seconds before
// it sees the abort request.
constexpr std::chrono::milliseconds kBodyTime{2000};
constexpr int kMaxOffsets = 1;

[[noreturn]] void disagree(const char* what, int a, int b) {
    std::fprintf(stderr, "pk_calls_fuzz: %s (%d, %d)\n", what, a, b);
    std::abort();
}

void expect(bool holds, const char* what, int a = 0, int b = 0) {
    if (!holds) disagree(what, a, b);
}

// The time budget of an operation on bodies (the layer's own, a call at a
// time): an Open CASCADE algorithm that runs long on some shape then ends
// with KI_over_time_budget, which must leave the bodies as they were.
constexpr double kCallBudgetSeconds = 1.0;

// A call ended by KABORT or by the time budget.
bool stopped(int code) { return code == KI_aborted || code == KI_over_time_budget; }

// The input, read as small values; zeros once it runs out.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    int small() { return static_cast<int8_t>(byte()); }  // -128 .. 127
    double real() {
        switch (byte() % 4) {
            case 0: {  // any bit pattern: NaN, infinities, huge values
                uint64_t bits = 0;
                for (int i = 0; i < 8; ++i) bits = (bits << 8) | byte();
                double value;
                std::memcpy(&value, &bits, sizeof value);
                return value;
            }
            case 1: return small() * 5.0;  // near and past the 500 m limit
            default: return small() / 64.0;
        }
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Reals compared by their bits: a NaN the layer keeps is the NaN it was given.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_reals(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!same_bits(a[i], b[i])) return false;
    return true;
}

// The model of one entity.
struct Thing {
    int cls = 0;                 // KI_class_...; 0 dead
    std::vector<int> values;     // integer and tag lists
    std::vector<double> reals;   // real lists
    double position[3] = {};     // points, metres as read back the first time; surfaces, the point at `at`
    double at[2] = {};           // surfaces: the parameters of the point kept
    bool sp = false;             // curves: an SP curve
    // Curves: type, interval and the points at its ends and middle, as read
    // back when the curve was made or last moved.
    int curve_type = 0;
    double print[11] = {};
    int body = 0;                // topological entities: their body's tag
    bool opaque = false;         // made by a body operation: only its class is compared
};

bool is_topology(int cls) { return cls >= KI_class_vertex && cls <= KI_class_body; }

bool is_list(int cls) {
    return cls == KI_class_integer_list || cls == KI_class_tag_list || cls == KI_class_real_list;
}

// The model of the session.
struct Model {
    std::map<int, Thing> things;   // every tag handed out
    std::map<int, std::pair<int, double>> params = {
        {KI_param_transmit_form, {1, 0.0}},
        {KI_param_transmit_check, {1, 0.0}},
        {KI_param_check_geometry, {1, 0.0}},
        {KI_param_relax_checks, {0, 0.0}},
    };
    long live() const {
        long n = 0;
        for (const auto& t : things) n += t.second.cls != 0;
        return n;
    }
};

struct Fuzzer {
    Model model;
    std::vector<std::pair<int, Model>> marks;  // live marks, oldest first, with the model at each
    int next_tag = 1;
    int next_mark = 1;
    std::vector<void*> blocks;
    int body_calls = 0;
    int offsets = 0;
    std::chrono::steady_clock::duration body_time{};

    // A tag from the input: one handed out (live or dead) or any value.
    int tag(Input& in) {
        const uint8_t pick = in.byte();
        if (pick < 224 && next_tag > 1) return 1 + pick % (next_tag - 1);
        return in.small() * 1000 + in.small();
    }

    Thing* live(int t) {
        auto it = model.things.find(t);
        return it != model.things.end() && it->second.cls != 0 ? &it->second : nullptr;
    }

    void made(int code, int t, Thing thing) {
        if (code != KI_no_errors) return;
        expect(t == next_tag, "tag out of sequence", t, next_tag);
        model.things[t] = std::move(thing);
        ++next_tag;
    }

    void mark_set(int code, int mark) {
        if (code != KI_no_errors) return;
        expect(mark == next_mark, "mark out of sequence", mark, next_mark);
        ++next_mark;
        if (marks.size() == static_cast<size_t>(KI_max_live_marks)) marks.erase(marks.begin());
        marks.emplace_back(mark, model);
    }

    // Back to the model at a mark: what was made after it is dead.
    void roll_back_model(const Model& at_mark) {
        model = at_mark;
        for (int t = 1; t < next_tag; ++t)
            if (!model.things.count(t)) model.things[t] = Thing();
        compare_all();
    }

    // The whole session against the model.
    void compare_all() {
        for (const auto& entry : model.things) compare(entry.first, entry.second);
        for (const auto& p : model.params) {
            int token = p.first, value = -1, ifail = -1;
            double second = -1;
            OUINTP(&token, &value, &second, &ifail);
            expect(ifail == KI_no_errors && value == p.second.first, "parameter value", token, value);
            expect(second == p.second.second || (std::isnan(second) && std::isnan(p.second.second)),
                   "parameter second cell", token);
        }
    }

    void compare(int t, const Thing& thing) {
        PK_CLASS_t cls = 0;
        const PK_ERROR_code_t code = PK_ENTITY_ask_class(t, &cls);
        if (thing.cls == 0) {
            expect(code == KI_bad_tag, "dead tag answers", t, code);
            return;
        }
        expect(code == KI_no_errors && cls == thing.cls, "class", t, cls);
        int ifail = -1;
        if (thing.cls == KI_class_surface) {
            double p[3];
            expect(pk_layer_eval_surface(t, thing.at[0], thing.at[1], p) == KI_no_errors &&
                       same_bits(p[0], thing.position[0]) && same_bits(p[1], thing.position[1]) &&
                       same_bits(p[2], thing.position[2]),
                   "surface point", t);
            return;
        }
        if (thing.cls == KI_class_curve) {
            Thing now;
            expect(fingerprint(t, &now), "curve read back", t);
            expect(now.curve_type == thing.curve_type, "curve type", t, now.curve_type);
            for (int i = 0; i < 11; ++i) expect(same_bits(now.print[i], thing.print[i]), "curve points", t, i);
            return;
        }
        if (thing.cls == KI_class_transform || is_topology(thing.cls) || thing.opaque) return;
        if (thing.cls == KI_class_point) {
            double p[3];
            OUTPOI(&t, p, &ifail);
            expect(ifail == KI_no_errors && p[0] == thing.position[0] && p[1] == thing.position[1] &&
                       p[2] == thing.position[2],
                   "point position", t, ifail);
            return;
        }
        int n = -1;
        COLIST(&t, &n, &ifail);
        expect(ifail == KI_no_errors && static_cast<size_t>(n) == thing.values.size() + thing.reals.size(),
               "list length", t, n);
        if (n == 0) return;
        int one = 1;
        if (thing.cls == KI_class_real_list) {
            std::vector<double> got(static_cast<size_t>(n));
            GTRLLI(&t, &one, &n, got.data(), &ifail);
            expect(ifail == KI_no_errors && same_reals(got, thing.reals), "real list values", t, ifail);
        } else {
            std::vector<int> got(static_cast<size_t>(n));
            if (thing.cls == KI_class_tag_list)
                GTTGLI(&t, &one, &n, got.data(), &ifail);
            else
                GTINLI(&t, &one, &n, got.data(), &ifail);
            expect(ifail == KI_no_errors && got == thing.values, "list values", t, ifail);
        }
    }

    // --- Surfaces and SP curves ------------------------------------------------

    // A surface the call said it made: evaluated at (u, v) and (u2, v2) to
    // finite points, and kept in the model with the first point.
    void surface_made(int code, int t, double u, double v, double u2, double v2) {
        if (code != KI_no_errors) return;
        Thing thing;
        thing.cls = KI_class_surface;
        thing.at[0] = u;
        thing.at[1] = v;
        for (int i = 0; i < 2; ++i) {
            double p[3];
            const int c = pk_layer_eval_surface(t, i ? u2 : u, i ? v2 : v, p);
            expect(c == KI_no_errors && std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]),
                   "a made surface evaluates to a finite point", t, c);
            if (i == 0) std::memcpy(thing.position, p, sizeof p);
        }
        made(code, t, thing);
    }

    // A failed call made nothing: the next entity still gets the next tag.
    void nothing_made(int code, const char* what) {
        if (code == KI_no_errors) return;
        expect(pk_layer_live_entities() == model.live(), what, code);
    }

    // Knots for count + order values: mostly non-decreasing with repeats,
    // sometimes anything.
    std::vector<double> knots(Input& in, int total) {
        std::vector<double> k(static_cast<size_t>(total > 0 ? total : 0));
        double at = in.small() / 16.0;
        for (double& x : k) {
            const uint8_t pick = in.byte();
            if (pick < 8) at = in.real();
            else if (pick < 160) at += (pick % 4) / 4.0;
            x = at;
        }
        return k;
    }

    // A count for B-spline data: 2 .. 6 mostly, anything small sometimes.
    static int bounded_count(Input& in) {
        const uint8_t pick = in.byte();
        return pick < 16 ? in.small() % 9 : 2 + pick % 5;
    }

    int surface_tag(Input& in) {
        std::vector<int> surfaces;
        for (const auto& e : model.things)
            if (e.second.cls == KI_class_surface) surfaces.push_back(e.first);
        if (!surfaces.empty() && in.byte() % 4 != 0) return surfaces[in.byte() % surfaces.size()];
        return tag(in);
    }

    void crbsps(Input& in) {
        int dimension = in.byte() % 16 == 0 ? in.small() : 3 + in.byte() % 2;
        int order_u = bounded_count(in), order_v = bounded_count(in);
        int ncols = order_u + in.byte() % 3 - (in.byte() % 16 == 0), nrows = order_v + in.byte() % 3;
        int knot_count = in.byte() % 16 == 0 ? in.small() : 0;
        const int dim = dimension == 3 || dimension == 4 ? dimension : 4;
        const int count = ncols > 0 && nrows > 0 ? ncols * nrows : 0;
        std::vector<double> points(static_cast<size_t>(count * dim) + 1);
        for (size_t i = 0; i < points.size(); ++i)
            points[i] = (dim == 4 && i % 4 == 3) ? (in.byte() % 8 ? 0.5 + in.byte() / 128.0 : in.real()) : in.real();
        const std::vector<double> uk = knots(in, ncols + order_u), vk = knots(in, nrows + order_v);
        int t = -7, state = -7;
        int ifail = -1;
        CRBSPS(&dimension, &order_u, &order_v, &ncols, &nrows, points.data(), uk.empty() ? nullptr : uk.data(),
               vk.empty() ? nullptr : vk.data(), &knot_count, &state, &t, &ifail);
        nothing_made(ifail, "a refused B-spline surface made something");
        if (ifail == KI_no_errors) {
            expect(state == 0, "CRBSPS state", state);
            surface_made(ifail, t, uk[static_cast<size_t>(order_u - 1)], vk[static_cast<size_t>(order_v - 1)],
                         uk[static_cast<size_t>(ncols)], vk[static_cast<size_t>(nrows)]);
        }
    }

    void analytic(Input& in) {
        double p[3] = {in.real(), in.real(), in.real()}, a[3] = {in.real(), in.real(), in.real()};
        double r = in.byte() % 4 ? in.byte() / 512.0 : in.real(), r2 = in.byte() % 4 ? in.byte() / 1024.0 : in.real();
        double angle = in.byte() % 4 ? (in.small() / 100.0) : in.real();
        int t = -7, ifail = -1;
        switch (in.byte() % 5) {
            case 0: CRPLSU(p, a, &t, &ifail); break;
            case 1: CRCYSU(p, a, &r, &t, &ifail); break;
            case 2: CRCOSU(p, a, &r, &angle, &t, &ifail); break;
            case 3: CRSPSU(p, &r, &t, &ifail); break;
            default: CRTOSU(p, a, &r, &r2, &t, &ifail); break;
        }
        nothing_made(ifail, "a refused surface made something");
        const double u = in.small() / 256.0, v = in.small() / 16.0;
        surface_made(ifail, t, u, v, u + 1e-3, v + 1e-3);
    }

    // CRSIPS, CRSEPS, CRLFPS of curves made, or of whatever tags.
    void swept(Input& in) {
        int curves[2] = {curve_tag(in), curve_tag(in)};
        double p[3] = {in.real(), in.real(), in.real()}, a[3] = {in.real(), in.real(), in.real()};
        if (in.byte() % 2)
            for (double& x : a) x = in.small() / 512.0;
        double angle = in.byte() % 2 ? in.byte() / 40.0 : in.real();
        int count = 2, degree = 1, form = KI_loft_ruled, conditions = 0;
        if (in.byte() % 8 == 0) count = in.small();
        int t = -7, ifail = -1;
        const int kind = in.byte() % 3;
        switch (kind) {
            case 0: CRSIPS(&curves[0], p, a, &angle, &t, &ifail); break;
            case 1: CRSEPS(&curves[0], a, &t, &ifail); break;
            default: CRLFPS(&count, curves, &degree, &form, &conditions, &t, &ifail); break;
        }
        nothing_made(ifail, "a refused swept surface made something");
        if (ifail != KI_no_errors) return;
        for (int i = 0; i < (kind == 2 ? 2 : 1); ++i)
            expect(live(curves[i]) && live(curves[i])->cls == KI_class_curve && !live(curves[i])->sp,
                   "swept without a curve in space", curves[i]);
        // The ends of the generator's interval; across, the start and the
        // angle turned (or the vector's end, or the second curve).
        const double* interval = live(curves[0])->print;
        if (kind == 2)
            surface_made(ifail, t, 0.0, 0.0, 1.0, 1.0);
        else
            surface_made(ifail, t, interval[0], 0.0, interval[1], kind == 0 ? std::min(angle, 6.0) : 1.0);
    }

    void crspcu(Input& in) {
        int surface = surface_tag(in);
        int dimension = in.byte() % 16 == 0 ? in.small() : 2 + in.byte() % 2;
        int order = bounded_count(in), count = order + in.byte() % 3, split = in.byte() % 16 == 0 ? in.small() : 1;
        int knot_count = in.byte() % 16 == 0 ? in.small() : 0;
        const int dim = dimension == 2 || dimension == 3 ? dimension : 3;
        std::vector<double> points(static_cast<size_t>((count > 0 ? count : 0) * dim) + 1);
        for (size_t i = 0; i < points.size(); ++i)
            points[i] = (dim == 3 && i % 3 == 2) ? 0.5 + in.byte() / 128.0 : in.real();
        const std::vector<double> k = knots(in, count + order);
        int n = -7, list = -7, ifail = -1;
        CRSPCU(&surface, &dimension, &order, &count, points.data(), k.empty() ? nullptr : k.data(), &knot_count, &split,
               &n, &list, &ifail);
        nothing_made(ifail, "a refused SP curve made something");
        if (ifail != KI_no_errors) return;
        expect(live(surface) && live(surface)->cls == KI_class_surface && n == 1, "SP curve made", surface, n);
        sp_made(list);
    }

    // An SP curve and the tag list holding it, made one after the other.
    void sp_made(int list) {
        Thing curve;
        curve.cls = KI_class_curve;
        curve.sp = true;
        const int curve_tag = next_tag;
        expect(fingerprint(curve_tag, &curve) && curve.curve_type == KI_curve_sp, "made SP curve does not read back",
               curve_tag);
        made(KI_no_errors, curve_tag, curve);
        Thing holding;
        holding.cls = KI_class_tag_list;
        holding.values.push_back(curve_tag);
        made(KI_no_errors, list, holding);
    }

    void crsptc(Input& in) {
        int curve = tag(in), surface = surface_tag(in), option = in.byte() % 8 ? in.byte() % 2 : in.small();
        double tolerance = in.byte() % 4 ? 1e-5 : in.real();
        int n = -7, list = -7, ifail = -1;
        CRSPTC(&curve, &surface, &tolerance, &option, &n, &list, &ifail);
        nothing_made(ifail, "a refused projection made something");
        if (ifail != KI_no_errors) return;
        expect(live(curve) && live(curve)->cls == KI_class_curve && !live(curve)->sp && n == 1, "projection made",
               curve, n);
        sp_made(list);
    }

    void ouspcu(Input& in) {
        std::vector<int> sps;
        for (const auto& e : model.things)
            if (e.second.sp && e.second.cls == KI_class_curve) sps.push_back(e.first);
        int curve = !sps.empty() && in.byte() % 4 ? sps[in.byte() % sps.size()] : tag(in);
        int surface = -7, dimension = -7, order = -7, count = -7, periodic = -7, points = -7, knot_list = -7;
        int ifail = -1;
        OUSPCU(&curve, &surface, &dimension, &order, &count, &periodic, &points, &knot_list, &ifail);
        nothing_made(ifail, "a refused read-back made something");
        if (ifail != KI_no_errors) {
            expect(points == -7 && knot_list == -7 && surface == -7, "a refused read-back wrote", ifail);
            return;
        }
        expect(live(curve) && live(curve)->sp && periodic == 0 && (dimension == 2 || dimension == 3), "OUSPCU", curve);
        const int lengths[2] = {count * dimension, count + order};
        const int lists[2] = {points, knot_list};
        for (int i = 0; i < 2; ++i) {
            Thing thing;
            thing.cls = KI_class_real_list;
            thing.reals.resize(static_cast<size_t>(lengths[i]));
            int one = 1, n = lengths[i];
            GTRLLI(&lists[i], &one, &n, thing.reals.data(), &ifail);
            expect(ifail == KI_no_errors, "OUSPCU list", lists[i], n);
            for (double x : thing.reals) expect(std::isfinite(x), "OUSPCU value", lists[i]);
            made(KI_no_errors, lists[i], thing);
        }
    }

    void surface_fixes(Input& in) {
        const int surface = surface_tag(in);
        const Thing* thing = live(surface);
        const bool is_surface = thing && thing->cls == KI_class_surface;
        const int version = in.byte() % 16 ? 1 : in.small();
        if (in.byte() % 2) {
            const PK_SURF_find_self_int_o_t find = {version};
            PK_SURF_self_ints_r_t found = {-7, nullptr};
            PK_ERROR_code_t code = PK_SURF_find_self_int(surface, &find, &found);
            expect((code == KI_no_errors) == is_surface, "self-int find", surface, code);
            if (code != KI_no_errors) return;
            // None, or one point where the surface cuts itself; the layer
            // repairs none, so the fix of one fails and makes nothing.
            const bool none = found.n_self_ints == 0 && found.self_ints == nullptr;
            expect(none || (found.n_self_ints == 1 && found.self_ints && std::isfinite(found.self_ints[0].position[0]) &&
                            std::isfinite(found.self_ints[0].position[1]) &&
                            std::isfinite(found.self_ints[0].position[2])),
                   "self-ints found", surface, found.n_self_ints);
            PK_SURF_fix_self_int_o_t options = {};
            options.o_t_version = 1;
            PK_SURF_fix_self_int_r_t fixed = {-7, nullptr, -7};
            code = PK_SURF_fix_self_int(surface, &found, &options, &fixed);
            expect(none ? code == KI_no_errors && fixed.n_surfs == 0 && fixed.status == 0
                        : code == KI_fix_failed && fixed.n_surfs <= 0 && fixed.surfs == nullptr,
                   "self-int fix", surface, code);
            expect(PK_SURF_self_ints_f(&found) == KI_no_errors, "self-ints freed");
            return;
        }
        const PK_SURF_find_degens_o_t find = {version};
        PK_SURF_degens_r_t found = {-7, nullptr};
        PK_ERROR_code_t code = PK_SURF_find_degens(surface, &find, &found);
        expect((code == KI_no_errors) == is_surface, "degens find", surface, code);
        if (code != KI_no_errors) return;
        expect(found.n_degens >= 0 && (found.n_degens == 0) == (found.degens == nullptr), "degens found", surface);
        PK_SURF_fix_degens_o_t options = {};
        options.o_t_version = 1;
        options.tolerance = 1e-5;
        PK_SURF_fix_degens_r_t fixed = {-7};
        code = PK_SURF_fix_degens(surface, &found, &options, &fixed);
        expect(code == KI_no_errors || (code == KI_fix_failed && found.n_degens > 0), "degens fix", surface, code);
        expect(PK_SURF_degens_f(&found) == KI_no_errors && found.degens == nullptr, "degens freed", surface);
        nothing_made(code, "a failed fix made something");
        if (code == KI_no_errors && fixed.surface != surface) {
            expect(fixed.surface == next_tag, "the fixed surface is the next tag", fixed.surface, next_tag);
            const double* at = live(surface)->at;
            surface_made(KI_no_errors, fixed.surface, at[0], at[1], at[0], at[1]);
        }
    }

    void surface_step(Input& in) {
        switch (in.byte() % 8) {
            case 0:
            case 1: crbsps(in); break;
            case 2: analytic(in); break;
            case 3: swept(in); break;
            case 4: crspcu(in); break;
            case 5: crsptc(in); break;
            case 6: ouspcu(in); break;
            default: surface_fixes(in); break;
        }
    }

    void step(Input& in) {
        int ifail = -1;
        const int pick = in.byte() % 30;
        if (pick >= 28) {
            topology_step(in);
            check_counts();
            return;
        }
        if (pick >= 24) {
            surface_step(in);
            check_counts();
            return;
        }
        if (pick >= 16) {
            curve_step(in, pick - 16);
            check_counts();
            return;
        }
        switch (pick) {
            case 0: {  // CRLIST
                int type = in.byte() % 8 == 0 ? in.small() : (in.byte() % 2 ? KI_class_integer_list : KI_class_tag_list);
                int t = -7;
                CRLIST(&type, &t, &ifail);
                Thing thing;
                thing.cls = type;
                made(ifail, t, thing);
                break;
            }
            case 1:
            case 2: {  // PTINLI, PTTGLI
                int t = tag(in), start = in.small(), count = in.small() % kMaxValues;
                std::vector<int> values(kMaxValues);
                for (int& v : values) v = in.small();
                const Thing* before = live(t);
                const Thing copy = before ? *before : Thing();
                const int type = in.byte() % 2 ? KI_class_integer_list : KI_class_tag_list;
                if (type == KI_class_integer_list)
                    PTINLI(&t, &start, &count, values.data(), &ifail);
                else
                    PTTGLI(&t, &start, &count, values.data(), &ifail);
                if (ifail == KI_no_errors) {
                    Thing* thing = live(t);
                    expect(thing && thing->cls == type && start >= 1 && count >= 0 &&
                               static_cast<size_t>(start - 1) <= thing->values.size(),
                           "fill accepted", t, start);
                    const size_t end = static_cast<size_t>(start - 1 + count);
                    if (end > thing->values.size()) thing->values.resize(end);
                    std::copy(values.begin(), values.begin() + count, thing->values.begin() + (start - 1));
                } else if (before) {
                    expect(live(t)->values == copy.values, "failed fill changed the list", t, ifail);
                }
                break;
            }
            case 3: {  // GTINLI, GTTGLI, GTRLLI
                int t = tag(in), start = in.small(), count = in.small() % kMaxValues;
                std::vector<int> buffer(kMaxValues, -12345);
                std::vector<double> reals(kMaxValues, -12345.0);
                const int which = in.byte() % 3;
                if (which == 0) GTINLI(&t, &start, &count, buffer.data(), &ifail);
                if (which == 1) GTTGLI(&t, &start, &count, buffer.data(), &ifail);
                if (which == 2) GTRLLI(&t, &start, &count, reals.data(), &ifail);
                const Thing* thing = live(t);
                if (ifail == KI_no_errors) {
                    static const int types[] = {KI_class_integer_list, KI_class_tag_list, KI_class_real_list};
                    expect(thing != nullptr && thing->cls == types[which], "read accepted", t, which);
                    for (int i = 0; i < count; ++i) {
                        const size_t at = static_cast<size_t>(start - 1 + i);
                        if (which == 2)
                            expect(at < thing->reals.size() && same_bits(reals[static_cast<size_t>(i)], thing->reals[at]),
                                   "real read", t, i);
                        else
                            expect(at < thing->values.size() && buffer[static_cast<size_t>(i)] == thing->values[at],
                                   "read", t, i);
                    }
                } else {
                    for (int i = 0; i < kMaxValues; ++i)
                        expect(buffer[static_cast<size_t>(i)] == -12345 && reals[static_cast<size_t>(i)] == -12345.0,
                               "failed read wrote the buffer", t, ifail);
                }
                break;
            }
            case 4: {  // CCLIST, kept from doubling a list without bound
                int a = tag(in), b = tag(in);
                const Thing* x = live(a);
                const Thing* y = live(b);
                if (x && y && x->values.size() + x->reals.size() + y->values.size() + y->reals.size() > kMaxListLength)
                    break;
                CCLIST(&a, &b, &ifail);
                if (ifail == KI_no_errors) {
                    Thing* to = live(a);
                    const Thing* from = live(b);
                    expect(to && from && to->cls == from->cls, "append accepted", a, b);
                    const Thing appended = *from;
                    to->values.insert(to->values.end(), appended.values.begin(), appended.values.end());
                    to->reals.insert(to->reals.end(), appended.reals.begin(), appended.reals.end());
                }
                break;
            }
            case 5: {  // DELENT
                int t = tag(in);
                delete_entity(t);
                break;
            }
            case 6: {  // CRCAPO
                double p[3] = {in.real(), in.real(), in.real()};
                int t = -7;
                CRCAPO(p, &t, &ifail);
                const bool inside = std::fabs(p[0]) <= 500 && std::fabs(p[1]) <= 500 && std::fabs(p[2]) <= 500;
                expect((ifail == KI_no_errors) == inside, "point accepted", ifail);
                if (ifail == KI_no_errors) {
                    Thing thing;
                    thing.cls = KI_class_point;
                    double back[3];
                    OUTPOI(&t, back, &ifail);
                    for (int i = 0; i < 3; ++i) {
                        expect(std::fabs(back[i] - p[i]) <= 1e-15 * (1 + std::fabs(p[i])), "point read back", t, i);
                        thing.position[i] = back[i];
                    }
                    made(KI_no_errors, t, thing);
                }
                break;
            }
            case 7: {  // a real list, as the layer's own calls make them
                std::vector<double> values(static_cast<size_t>(in.byte() % 8));
                for (double& v : values) v = in.real();
                int t = -7;
                const int code = pk_layer::make_real_list(values.data(), static_cast<int>(values.size()), &t);
                Thing thing;
                thing.cls = KI_class_real_list;
                thing.reals = values;
                made(code, t, thing);
                if (code == KI_no_errors) compare(t, model.things[t]);
                break;
            }
            case 8:
            case 9: {  // ROLSMK, PK_MARK_create
                int mark = -7;
                if (in.byte() % 2) {
                    ROLSMK(&mark, &ifail);
                } else {
                    ifail = PK_MARK_create(&mark);
                }
                expect(ifail == KI_no_errors, "mark refused", ifail);
                mark_set(ifail, mark);
                break;
            }
            case 10: {  // ROLBLM
                ROLBLM(&ifail);
                expect((ifail == KI_no_errors) == !marks.empty(), "roll-back answers", ifail);
                if (ifail == KI_no_errors) roll_back_model(marks.back().second);
                break;
            }
            case 11: {  // PK_MARK_goto
                const int mark = in.byte() % 4 ? 1 + in.byte() % next_mark : in.small();
                size_t at = 0;
                while (at < marks.size() && marks[at].first != mark) ++at;
                const PK_ERROR_code_t code = PK_MARK_goto(mark);
                expect((code == KI_no_errors) == (at < marks.size()), "goto answers", mark, code);
                if (code == KI_no_errors) {
                    const Model at_mark = marks[at].second;
                    marks.resize(at + 1);
                    roll_back_model(at_mark);
                }
                break;
            }
            case 12: {  // SEINTP
                static const int tokens[] = {KI_param_transmit_form, KI_param_transmit_check,
                                             KI_param_check_geometry, KI_param_relax_checks, 7, 0};
                int token = tokens[in.byte() % 6], value = in.small() % 4;
                double second = in.real();
                SEINTP(&token, &value, &second, &ifail);
                if (ifail == KI_no_errors) {
                    expect(model.params.count(token) == 1 && std::isfinite(second), "parameter accepted", token);
                    model.params[token] = {value, second};
                }
                break;
            }
            case 13: {  // enquiries of any tag
                int t = tag(in);
                int codes[KI_max_entity_codes], n = 0, id = 0;
                ENENTY(&t, codes, &n, &ifail);
                const Thing* thing = live(t);
                expect((ifail == KI_no_errors) == (thing != nullptr), "ENENTY answers", t, ifail);
                if (thing) expect(codes[1] == thing->cls, "ENENTY class", t, codes[1]);
                if (thing) expect(n == (thing->cls == KI_class_curve ? 3 : 2), "ENENTY count", t, n);
                if (thing && thing->cls == KI_class_curve) expect(codes[2] == thing->curve_type, "ENENTY type", t);
                OUIDEN(&t, &id, &ifail);
                expect((ifail == KI_no_errors) == (thing != nullptr) && (!thing || id == t), "OUIDEN", t, id);
                break;
            }
            case 14: {  // blocks
                if (blocks.size() < static_cast<size_t>(kMaxHeldBlocks) && in.byte() % 2) {
                    blocks.push_back(pk_layer::allocate_block(in.byte()));
                } else if (!blocks.empty()) {
                    const size_t at = in.byte() % blocks.size();
                    expect(PK_MEMORY_free(blocks[at]) == KI_no_errors, "free of a block");
                    expect(PK_MEMORY_free(blocks[at]) == KI_unknown_block, "second free of a block");
                    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(at));
                }
                break;
            }
            default: {  // COLIST and OUTPOI of any tag
                int t = tag(in), n = -7;
                COLIST(&t, &n, &ifail);
                const Thing* thing = live(t);
                const bool list = thing && is_list(thing->cls);
                expect((ifail == KI_no_errors) == list, "COLIST answers", t, ifail);
                double p[3];
                OUTPOI(&t, p, &ifail);
                expect((ifail == KI_no_errors) == (thing && thing->cls == KI_class_point), "OUTPOI answers", t, ifail);
                break;
            }
        }
        check_counts();
    }

    // --- Bodies ------------------------------------------------------------------

    // DELENT of any tag: a list, point, curve, ... goes alone; a body with
    // its whole graph; a part of a body not at all.
    void delete_entity(int t) {
        int ifail = -1;
        const Thing* thing = live(t);
        const Thing copy = thing ? *thing : Thing();
        DELENT(&t, &ifail);
        if (!thing) {
            expect(ifail == KI_bad_tag, "delete of a dead tag", t, ifail);
        } else if (is_topology(copy.cls) && copy.cls != KI_class_body) {
            expect(ifail == KI_not_a_body_entity, "delete of a part of a body", t, ifail);
        } else {
            expect(ifail == KI_no_errors, "delete refused", t, ifail);
            if (copy.cls == KI_class_body) {
                for (auto& entry : model.things)
                    if (entry.second.cls != 0 && is_topology(entry.second.cls) && entry.second.body == t)
                        entry.second = Thing();
            }
            model.things[t] = Thing();
        }
    }

    // A list made through CRLIST and PTINLI or PTTGLI, kept in the model.
    int list_made(int type, const std::vector<int>& values) {
        int t = -7, ifail = -1;
        CRLIST(&type, &t, &ifail);
        expect(ifail == KI_no_errors, "list for a graph", ifail);
        Thing thing;
        thing.cls = type;
        made(ifail, t, thing);
        if (!values.empty()) {
            int one = 1, count = static_cast<int>(values.size());
            if (type == KI_class_tag_list)
                PTTGLI(&t, &one, &count, values.data(), &ifail);
            else
                PTINLI(&t, &one, &count, values.data(), &ifail);
            expect(ifail == KI_no_errors, "graph list filled", t, ifail);
            model.things[t].values = values;
        }
        return t;
    }

    // Random entities, classes mostly in body-to-vertex order, each with a
    // few children among the identifiers.
    static Graph random_graph(Input& in) {
        Graph g;
        const int n = 1 + in.byte() % 40;
        for (int i = 0; i < n; ++i) {
            const int type = i == 0 && in.byte() % 8 ? KI_class_body : KI_class_vertex + in.byte() % 6;
            std::vector<int> kids(static_cast<std::size_t>(in.byte() % 5));
            for (int& kid : kids) kid = (in.byte() % 4 ? 1 : -1) * (1 + in.byte() % n);
            g.add(type, kids);
        }
        return g;
    }

    static void mutate(Input& in, Graph* g) {
        const int edits = in.byte() % 4;
        for (int e = 0; e < edits && !g->ids.empty(); ++e) {
            const std::size_t n = g->ids.size();
            const std::size_t at = in.byte() % n;
            std::vector<int>& kids = g->children[at];
            switch (in.byte() % 10) {
                case 0: g->types[at] = in.byte() % 16 ? KI_class_vertex + in.byte() % 6 : in.small(); break;
                case 1: g->ids[at] = in.byte() % 4 ? 1 + in.byte() % (n + 2) : in.small(); break;
                case 2:
                    if (!kids.empty()) kids[in.byte() % kids.size()] = in.small();
                    break;
                case 3:
                    if (!kids.empty()) kids.erase(kids.begin() + in.byte() % kids.size());
                    break;
                case 4:
                    if (!kids.empty()) kids.push_back(kids[in.byte() % kids.size()]);
                    break;
                case 5:
                    if (!kids.empty()) kids[in.byte() % kids.size()] *= -1;
                    break;
                case 6: kids.push_back(1 + in.byte() % n); break;
                case 7:
                    if (kids.size() > 1) std::swap(kids[0], kids[in.byte() % kids.size()]);
                    break;
                case 8: g->children[at] = g->children[in.byte() % n]; break;
                default:  // a child moved to another parent
                    if (!kids.empty()) {
                        const int moved = kids.back();
                        kids.pop_back();
                        g->children[in.byte() % n].push_back(moved);
                    }
                    break;
            }
        }
    }

    // The live tags of the model of one class (any topological class for 0).
    std::vector<int> tags_of(int cls) const {
        std::vector<int> found;
        for (const auto& entry : model.things)
            if (entry.second.cls != 0 && (cls ? entry.second.cls == cls : is_topology(entry.second.cls)))
                found.push_back(entry.first);
        return found;
    }

    // A tag of the class when the model has one, otherwise any tag.
    int tag_of_class(Input& in, int cls) {
        const std::vector<int> found = tags_of(cls);
        if (found.empty() || in.byte() % 8 == 0) return tag(in);
        return found[in.byte() % found.size()];
    }

    // sound: the unit box's graph as it is, a solid, with its geometry
    // exact (a box of 1 cm moved by up to 1.25 cm), for the operations on
    // bodies to work on.
    void crtoby(Input& in, bool sound = false) {
        Graph g;
        switch (sound ? 0 : in.byte() % 8) {
            case 0:
            case 1: g = number_topology(unit_box()); break;
            case 2: g = number_topology(two_boxes(in.byte() % 2)); break;
            case 3: g = one_edge_wire(); break;
            case 4: g = closed_wire(); break;
            case 5: g = number_topology(pinched_sheet()); break;
            default: g = random_graph(in); break;
        }
        if (!sound) mutate(in, &g);
        static const int classes[] = {KI_topology_solid, KI_topology_sheet, KI_topology_general};
        int body_class = sound ? KI_topology_solid : in.byte() % 16 ? classes[in.byte() % 3] : in.small() + 15200;
        // The lists: made here, sometimes swapped for any tag or cut short.
        int types = list_made(KI_class_integer_list, g.types), ids = list_made(KI_class_integer_list, g.ids);
        std::vector<int> child_lists;
        const bool shared = in.byte() % 8 == 0;  // identical child lists made once
        std::map<std::vector<int>, int> made_lists;
        for (const auto& kids : g.children) {
            if (kids.empty() && in.byte() % 4) {
                child_lists.push_back(0);
            } else if (shared && made_lists.count(kids)) {
                child_lists.push_back(made_lists[kids]);
            } else {
                child_lists.push_back(list_made(KI_class_integer_list, kids));
                made_lists[kids] = child_lists.back();
            }
        }
        if (!sound && in.byte() % 16 == 0 && !child_lists.empty())
            child_lists[in.byte() % child_lists.size()] = tag(in);
        if (!sound && in.byte() % 16 == 0 && !child_lists.empty()) child_lists.pop_back();
        int children = list_made(KI_class_tag_list, child_lists);
        if (!sound && in.byte() % 16 == 0) types = tag(in);
        if (!sound && in.byte() % 16 == 0) children = tag(in);

        const long live_before = pk_layer_live_entities();
        const int first = next_tag;
        int list = -7, state = -7, failing = -7, ifail = -1;
        CRTOBY(&body_class, &types, &ids, &children, &list, &state, &failing, &ifail);
        if (ifail != KI_no_errors) {
            expect(list == -7 && state == -7 && failing == -7, "failed CRTOBY wrote", ifail);
            expect(pk_layer_live_entities() == live_before, "failed CRTOBY made something", ifail);
            return;
        }
        if (state != KI_topology_ok) {
            expect(state >= KI_topology_bad_body && state <= KI_topology_non_manifold_vertex, "CRTOBY state", state);
            expect(list == 0, "refused graph gave a list", list);
            expect(pk_layer_live_entities() == live_before, "refused graph made something", state);
            return;
        }
        expect(failing == 0, "made graph gave a failing id", failing);
        const Thing* type_list = live(types);
        expect(type_list && type_list->cls == KI_class_integer_list, "graph made from a bad list", types);
        const std::vector<int> made_types = type_list->values;
        for (std::size_t i = 0; i < made_types.size(); ++i) {
            Thing thing;
            thing.cls = made_types[i];
            thing.body = first;
            made(KI_no_errors, first + static_cast<int>(i), thing);
        }
        expect(made_types.empty() || made_types[0] == KI_class_body, "made graph without a body first");
        Thing result;
        result.cls = KI_class_tag_list;
        for (std::size_t i = 0; i < made_types.size(); ++i) result.values.push_back(first + static_cast<int>(i));
        made(KI_no_errors, list, result);
        compare(list, model.things[list]);
        if (sound) {
            const double shift[3] = {in.small() / 10240.0, in.small() / 10240.0, in.small() / 10240.0};
            attach_geometry(in, g, first, shift);
        } else if (in.byte() % 2) {
            attach_geometry(in, g, first);
        }
    }

    // A geometry entity made for attaching: taken into the model, attached
    // (ATTGEO keeps a copy), then deleted again. 0 when it could not be made.
    int geometry_made(int code, int t, int cls) {
        if (code != KI_no_errors) return 0;
        Thing thing;
        thing.cls = cls;
        made(code, t, thing);
        return t;
    }
    void attach(int entity, int geometry, int sense) {
        if (geometry == 0) return;
        int ifail = -1;
        ATTGEO(&entity, &geometry, &sense, &ifail);
        delete_entity(geometry);
    }

    // Geometry for a body just made from g (its entities first, first + 1,
    // ...): the vertices at the corners of the unit box (box graphs) or at
    // positions the input picks, moved a little now and then; lines between
    // edges' vertices (a circle for a closed edge); the plane through each
    // face's first loop (Newell's normal), its sense now and then flipped.
    // Then the body is completed; a completed body is checked by Open
    // CASCADE, its volume read: neither may fail or hang, whatever the
    // geometry.
    // A shift given: the geometry of a sound box, its corners moved by it.
    void attach_geometry(Input& in, const Graph& g, int first, const double* shift = nullptr) {
        const int n = static_cast<int>(g.types.size());
        const int first_vertex = n - static_cast<int>(g.vertex_ids.size());
        std::vector<std::array<double, 3>> at(static_cast<std::size_t>(n), std::array<double, 3>{0, 0, 0});
        auto entity_tag = [&](int number) { return first + number - 1; };
        for (int i = 0; i < n; ++i) {
            if (g.types[static_cast<std::size_t>(i)] != KI_class_vertex) continue;
            double xyz[3] = {0, 0, 0};
            const int v = i - first_vertex;
            if (v >= 0 && v < static_cast<int>(g.vertex_ids.size()) && (shift || in.byte() % 8))
                pk_crtoby_test::unit_box_vertex(g.vertex_ids[static_cast<std::size_t>(v)], xyz);
            else
                for (double& c : xyz) c = (in.byte() % 5) * 0.5;
            for (int k = 0; k < 3; ++k)
                xyz[k] = shift ? 0.01 * xyz[k] + shift[k] : 0.01 * xyz[k] + (in.byte() % 32 == 0 ? 1e-6 * in.small() : 0.0);
            at[static_cast<std::size_t>(i)] = {xyz[0], xyz[1], xyz[2]};
            int ifail = -1, point = 0;
            CRCAPO(xyz, &point, &ifail);
            attach(entity_tag(i + 1), geometry_made(ifail, point, KI_class_point), 1);
        }
        auto position = [&](int number) -> const double* {
            if (number < 1 || number > n) return nullptr;
            return at[static_cast<std::size_t>(number - 1)].data();
        };
        for (int i = 0; i < n; ++i) {
            const std::vector<int>& kids = g.children[static_cast<std::size_t>(i)];
            if (g.types[static_cast<std::size_t>(i)] == KI_class_edge && !kids.empty()) {
                const double* a = position(kids.front());
                const double* b = position(kids.back());
                if (!a || !b) continue;
                const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                int ifail = -1, curve = 0;
                if (kids.size() == 1 || (d[0] == 0 && d[1] == 0 && d[2] == 0)) {
                    const double centre[3] = {a[0] - 0.005, a[1], a[2]}, normal[3] = {0, 0, 1}, radius = 0.005;
                    CRCICU(centre, normal, &radius, &curve, &ifail);
                } else {
                    CRLICU(a, d, &curve, &ifail);
                }
                attach(entity_tag(i + 1), geometry_made(ifail, curve, KI_class_curve), 1);
            }
            if (g.types[static_cast<std::size_t>(i)] == KI_class_face && !kids.empty()) {
                // The first loop's vertices in order, by its signed edges.
                std::vector<const double*> corners;
                const int loop = kids.front();
                if (loop < 1 || loop > n) continue;
                for (int use : g.children[static_cast<std::size_t>(loop - 1)]) {
                    const int e = std::abs(use);
                    if (e < 1 || e > n || g.children[static_cast<std::size_t>(e - 1)].empty()) continue;
                    const std::vector<int>& ends = g.children[static_cast<std::size_t>(e - 1)];
                    const double* start = position(use > 0 ? ends.front() : ends.back());
                    if (start) corners.push_back(start);
                }
                if (corners.empty()) continue;
                double normal[3];
                pk_crtoby_test::newell_normal(corners, normal);
                int ifail = -1, plane = 0;
                CRPLSU(corners[0], normal, &plane, &ifail);
                attach(entity_tag(i + 1), geometry_made(ifail, plane, KI_class_surface), shift || in.byte() % 16 ? 1 : 0);
            }
        }
        std::shared_ptr<const pk_layer::CompletedBody> completed;
        if (pk_layer::complete_body(first, &completed) != KI_no_errors || !completed) return;
        // The shells are checked, not the solid: Open CASCADE's check of a
        // solid leaks its face classifiers on some malformed solids.
        bool valid = true;
        for (TopExp_Explorer shell(completed->shape, TopAbs_SHELL); shell.More(); shell.Next())
            valid = BRepCheck_Analyzer(shell.Current()).IsValid() && valid;
        GProp_GProps props;
        BRepGProp::VolumeProperties(completed->shape, props);
        if (valid && g.vertex_ids.size() == 8 && n == 34)
            expect(std::isfinite(props.Mass()), "valid box without a finite volume");
    }

    void topology_step(Input& in) {
        int ifail = -1;
        switch (in.byte() % 8) {
            case 0:
            case 1:
            case 2: crtoby(in); break;
            case 6:
            case 7: body_step(in); break;
            case 3: {  // NEGENT
                int t = tag_of_class(in, KI_class_body);
                const Thing* thing = live(t);
                NEGENT(&t, &ifail);
                expect((ifail == KI_no_errors) == (thing && thing->cls == KI_class_body), "NEGENT answers", t, ifail);
                break;
            }
            case 4: {  // PIERCE
                int t = tag_of_class(in, KI_class_face);
                const Thing* thing = live(t);
                const int body = thing ? thing->body : 0;
                PIERCE(&t, &ifail);
                if (ifail != KI_no_errors) {
                    expect(ifail != KI_bad_tag || !thing, "PIERCE of a live tag", t, ifail);
                    break;
                }
                expect(thing && thing->cls == KI_class_face, "PIERCE accepted", t);
                // What died is of the face's body, the face among it; new
                // tags are shells of that body.
                for (auto& entry : model.things) {
                    if (entry.second.cls == 0) continue;
                    PK_CLASS_t cls = 0;
                    if (PK_ENTITY_ask_class(entry.first, &cls) == KI_bad_tag) {
                        expect(is_topology(entry.second.cls) && entry.second.body == body &&
                                   entry.second.cls != KI_class_body && entry.second.cls != KI_class_shell,
                               "PIERCE killed another entity", entry.first);
                        entry.second = Thing();
                    }
                }
                expect(!live(t), "pierced face lives", t);
                for (PK_CLASS_t cls = 0; PK_ENTITY_ask_class(next_tag, &cls) == KI_no_errors;) {
                    expect(cls == KI_class_shell, "PIERCE made other than shells", next_tag, cls);
                    Thing shell;
                    shell.cls = KI_class_shell;
                    shell.body = body;
                    made(KI_no_errors, next_tag, shell);
                }
                break;
            }
            default: delete_entity(tag_of_class(in, in.byte() % 2 ? KI_class_body : 0)); break;
        }
    }

    // --- Operations on bodies ------------------------------------------------------

    // After a call on bodies the model takes what the session holds: the
    // model's lists, points, curves, surfaces and transformations stay alive
    // (no body operation deletes them), its topological entities may die
    // (merged, consumed by sewing, deleted as tools), every tag the call
    // handed out is taken as the session has it, and each entity's body is
    // read again from the bodies' graphs.
    void sync_bodies() {
        for (auto& entry : model.things) {
            Thing& thing = entry.second;
            if (thing.cls == 0) continue;
            PK_CLASS_t cls = 0;
            const PK_ERROR_code_t code = PK_ENTITY_ask_class(entry.first, &cls);
            if (code == KI_bad_tag && (is_topology(thing.cls) || thing.opaque)) {
                thing = Thing();
                continue;
            }
            expect(code == KI_no_errors && cls == thing.cls, "a body operation changed another entity", entry.first,
                   cls);
        }
        const int last = pk_layer::session().last_tag();
        for (; next_tag <= last; ++next_tag) {
            Thing thing;
            PK_CLASS_t cls = 0;
            if (PK_ENTITY_ask_class(next_tag, &cls) == KI_no_errors) {
                thing.cls = cls;
                thing.opaque = true;
            }
            model.things[next_tag] = thing;
        }
        for (int body : tags_of(KI_class_body))
            for (int t : pk_layer::body_entities(body)) model.things[t].body = body;
    }

    // The digest of every live body.
    std::map<int, std::string> digests() const {
        std::map<int, std::string> all;
        for (int body : tags_of(KI_class_body)) all[body] = pk_test::body_digest(body);
        return all;
    }

    void unchanged(const std::map<int, std::string>& before, const char* what, int code) const {
        const std::map<int, std::string> now = digests();
        if (now == before) return;
        for (const auto& entry : before) {
            auto found = now.find(entry.first);
            if (found == now.end() || found->second != entry.second) {
                std::fprintf(stderr, "body %d before:\n%s\nafter:\n%s\n", entry.first, entry.second.c_str(),
                             found == now.end() ? "(gone)" : found->second.c_str());
                break;
            }
        }
        disagree(what, code, static_cast<int>(now.size()));
    }

    // A new list a call handed out: its values, and the list deleted.
    static std::vector<int> take_list(int list) {
        int n = -1, ifail = -1, one = 1;
        COLIST(&list, &n, &ifail);
        expect(ifail == KI_no_errors && n >= 0, "a result list", list, ifail);
        std::vector<int> values(static_cast<size_t>(n));
        if (n > 0) {
            PK_CLASS_t cls = 0;
            PK_ENTITY_ask_class(list, &cls);
            if (cls == KI_class_tag_list)
                GTTGLI(&list, &one, &n, values.data(), &ifail);
            else
                GTINLI(&list, &one, &n, values.data(), &ifail);
            expect(ifail == KI_no_errors, "a result list read", list, ifail);
        }
        DELENT(&list, &ifail);
        expect(ifail == KI_no_errors, "a result list deleted", list, ifail);
        return values;
    }

    static std::vector<double> take_reals(int list, int expected) {
        int n = -1, ifail = -1, one = 1;
        COLIST(&list, &n, &ifail);
        expect(ifail == KI_no_errors && n == expected, "a real result list", list, n);
        std::vector<double> values(static_cast<size_t>(n));
        GTRLLI(&list, &one, &n, values.data(), &ifail);
        expect(ifail == KI_no_errors, "a real result list read", list, ifail);
        for (double v : values) expect(std::isfinite(v), "a result that is not finite", list);
        DELENT(&list, &ifail);
        expect(ifail == KI_no_errors, "a real result list deleted", list, ifail);
        return values;
    }

    static bool alive(int t) {
        PK_CLASS_t cls = 0;
        return PK_ENTITY_ask_class(t, &cls) == KI_no_errors;
    }

    static bool is_body(int t) {
        PK_CLASS_t cls = 0;
        return PK_ENTITY_ask_class(t, &cls) == KI_no_errors && cls == KI_class_body;
    }

    // The tags of one class in a body's graph (a dead or other tag: none).
    static std::vector<int> in_body(int body, int cls) {
        std::vector<int> found;
        if (!is_body(body)) return found;
        for (int t : pk_layer::body_entities(body)) {
            PK_CLASS_t c = 0;
            if (PK_ENTITY_ask_class(t, &c) == KI_no_errors && c == cls) found.push_back(t);
        }
        return found;
    }

    // A few bodies from the input: live ones mostly, now and then one twice,
    // a dead tag or any tag.
    std::vector<int> some_bodies(Input& in, int most) {
        std::vector<int> bodies(static_cast<size_t>(in.byte() % (most + 1)));
        for (size_t i = 0; i < bodies.size(); ++i) {
            const uint8_t pick = in.byte();
            if (i > 0 && pick < 16)
                bodies[i] = bodies[in.byte() % i];
            else
                bodies[i] = tag_of_class(in, KI_class_body);
        }
        return bodies;
    }

    // Tolerances and gaps: sensible ones mostly, any real now and then.
    static double length(Input& in) {
        static const double lengths[] = {1e-9, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 0.01, 0.1};
        return in.byte() % 8 ? lengths[in.byte() % 8] : in.real();
    }

    // CHCKEN and PK_BODY_check of one body: the same faults, in the same
    // order; the tokens among those the checks give, the positions finite;
    // every list and block released again; the body not changed. Plain:
    // without options (else options from the input, bad ones among them).
    // The number of faults CHCKEN found, or -1 when it failed (-2 when it
    // was stopped by the time budget, or its faces' interference test by
    // its own time bound).
    int check(int body, Input& in, bool plain = false) {
        int options[4] = {0, 0, 0, 0}, n_options = plain || in.byte() % 8 ? 0 : in.small() % 5;
        int n = -7, faults = -7, entities = -7, positions = -7, ifail = -1;
        CHCKEN(&body, &n_options, n_options > 0 ? options : nullptr, &n, &faults, &entities, &positions, &ifail);
        std::vector<int> tokens;
        if (ifail == KI_no_errors) {
            expect(n >= 0, "CHCKEN count", body, n);
            if (n == 0) {
                expect(faults == 0 && entities == 0 && positions == 0, "CHCKEN lists without faults", body);
            } else {
                tokens = take_list(faults);
                const std::vector<int> where = take_list(entities), at = take_list(positions);
                expect(tokens.size() == static_cast<size_t>(n) && where.size() == tokens.size() &&
                           at.size() == tokens.size(),
                       "CHCKEN list lengths", body, n);
                for (int token : tokens)
                    expect(token == KI_fault_inside_out || token == KI_fault_no_geometry ||
                               token == KI_fault_face_self_int || token == KI_fault_invalid_geometry ||
                               token == KI_fault_check_failed || token == KI_fault_vertex_off_edge ||
                               token == KI_fault_vertex_off_face || token == KI_fault_edge_off_face ||
                               token == KI_fault_no_vertex_at_pole || token == KI_fault_bad_loops ||
                               token == KI_fault_geom_self_int || token == KI_fault_face_face ||
                               token == KI_fault_vertices_touch || token == KI_fault_bad_shells ||
                               token == KI_fault_face_check_failed || token == KI_fault_shells_cross,
                           "CHCKEN token", body, token);
                for (int t : where) expect(alive(t), "CHCKEN entity", body, t);
                for (int list : at) take_reals(list, 3);
            }
        }
        PK_BODY_check_o_t o{};
        o.o_t_version = 5;
        o.max_faults = plain ? 0 : in.byte() % 8 ? in.byte() % 3 : in.small();
        int m = -7;
        PK_check_fault_t* found = nullptr;
        const PK_ERROR_code_t code = PK_BODY_check(body, &o, &m, &found);
        expect(code == ifail || o.max_faults < 0 || n_options < 0 || stopped(code) || stopped(ifail),
               "the two checks answer alike", ifail, code);
        // A check whose faces' interference test reached its time bound
        // counts as stopped, as one stopped by the call's budget.
        bool chcken_bounded = false;
        for (int token : tokens) chcken_bounded = chcken_bounded || token == KI_fault_face_check_failed;
        const int result = ifail == KI_no_errors ? (chcken_bounded ? -2 : n) : stopped(ifail) ? -2 : -1;
        if (code != KI_no_errors) {
            expect(m == -7 && found == nullptr, "failed PK_BODY_check wrote", body, code);
            return result;
        }
        expect(m >= 0 && (m == 0) == (found == nullptr), "PK_BODY_check results", body, m);
        if (o.max_faults > 0) expect(m <= o.max_faults, "PK_BODY_check limit", body, m);
        // The faces' interference test runs to a time bound, so one of the two
        // checks may reach it (KI_fault_face_check_failed) where the other
        // finishes: their faults are then compared no further.
        bool bounded = chcken_bounded;
        for (int i = 0; i < m; ++i) bounded = bounded || found[i].state == KI_fault_face_check_failed;
        if (ifail == KI_no_errors && code == KI_no_errors && !bounded) {
            expect(o.max_faults > 0 ? m == std::min(n, o.max_faults) : m == n, "the two checks count alike", n, m);
            for (int i = 0; i < m; ++i)
                expect(found[i].state == tokens[static_cast<size_t>(i)], "the two checks find alike", i,
                       found[i].state);
        }
        for (int i = 0; i < m; ++i)
            expect(std::isfinite(found[i].point[0]) && std::isfinite(found[i].point[1]) &&
                       std::isfinite(found[i].point[2]),
                   "PK_BODY_check point", body, i);
        if (found) expect(PK_MEMORY_free(found) == KI_no_errors, "PK_BODY_check block freed", body);
        return result;
    }

    // SETLEN on an edge or vertex, OUTLEN before and after: a refused
    // tolerance changes nothing, an accepted one is at least what was asked
    // and an edge's vertices are not below it.
    void tolerance(Input& in) {
        int t = tag_of_class(in, in.byte() % 2 ? KI_class_edge : KI_class_vertex);
        double asked = length(in), before = -7, after = -7;
        int ifail = -1, results = -7, second = -7, read = -1;
        OUTLEN(&t, &before, &read);
        SETLEN(&t, &asked, &results, &second, &ifail);
        if (ifail != KI_no_errors) {
            if (read == KI_no_errors) {
                OUTLEN(&t, &after, &read);
                expect(read == KI_no_errors && same_bits(after, before), "refused SETLEN changed the tolerance", t,
                       ifail);
            }
            return;
        }
        expect(read == KI_no_errors && std::isfinite(asked) && asked >= 1e-8, "SETLEN accepted", t, read);
        expect(second == 0, "SETLEN second result", t, second);
        const std::vector<int> kept = take_list(results);
        expect(kept.size() == 1 && kept[0] == t, "SETLEN result list", t);
        OUTLEN(&t, &after, &read);
        expect(read == KI_no_errors && after >= asked * (1 - 1e-12), "OUTLEN after SETLEN", t, read);
        for (int vertex : pk_layer::body_entities(t)) {
            PK_CLASS_t cls = 0;
            if (vertex == t || PK_ENTITY_ask_class(vertex, &cls) != KI_no_errors || cls != KI_class_vertex) continue;
            double at_vertex = -7;
            OUTLEN(&vertex, &at_vertex, &read);
            expect(read == KI_no_errors && at_vertex >= after * (1 - 1e-12), "a vertex below its edge", vertex, t);
        }
    }

    // MASSPR and PK_TOPOL_eval_mass_props of the same bodies agree (amount,
    // centre); nothing is written on failure; the box of an entity is
    // ordered and finite.
    void properties(Input& in) {
        std::vector<int> bodies = some_bodies(in, 3);
        int count = static_cast<int>(bodies.size());
        int token = in.byte() % 8 ? KI_mass_amount + in.byte() % 3 : in.small();
        double accuracy = in.byte() % 8 ? 0.01 : in.real();
        int lists[5] = {-7, -7, -7, -7, -7}, ifail = -1;
        MASSPR(bodies.empty() ? nullptr : bodies.data(), &count, &token, &accuracy, &lists[0], &lists[1], &lists[2],
               &lists[3], &lists[4], &ifail);
        double amount = -7, mass = -7, centre[3] = {-7, -7, -7}, inertia[9], periphery = -7;
        PK_TOPOL_eval_mass_props_o_t options{};
        options.o_t_version = 5;
        options.mass = KI_mass_inertia;
        options.periphery = KI_periphery_yes;
        const PK_ERROR_code_t code =
            PK_TOPOL_eval_mass_props(count, bodies.empty() ? nullptr : bodies.data(), accuracy,
                                     in.byte() % 4 ? &options : nullptr, &amount, &mass, centre, inertia, &periphery);
        if (ifail != KI_no_errors) {
            for (int list : lists) expect(list == -7, "failed MASSPR wrote", ifail);
        } else {
            static const int lengths[5] = {1, 1, 3, 1, 9};
            std::vector<double> got[5];
            for (int i = 0; i < 5; ++i) got[i] = take_reals(lists[i], lengths[i]);
            if (code == KI_no_errors) {
                const double scale = 1e-9 * (1 + std::fabs(mass));
                expect(std::fabs(got[3][0] - mass) <= scale && amount == mass, "MASSPR and the mass properties", ifail);
                for (int i = 0; i < 3; ++i)
                    expect(std::fabs(got[2][static_cast<size_t>(i)] - centre[i]) <=
                               1e-9 * (1 + std::fabs(centre[i])),
                           "MASSPR and the centre", i);
            }
        }
        if (code != KI_no_errors) {
            expect(amount == -7 && mass == -7 && periphery == -7, "failed mass properties wrote", code);
        } else {
            expect(std::isfinite(amount) && std::isfinite(periphery) && periphery >= 0, "mass properties", code);
        }
        PK_BOX_t box;
        std::fill(box.coord, box.coord + 6, -7.0);
        const int t = in.byte() % 2 ? tag_of_class(in, 0) : tag_of_class(in, KI_class_body);
        const PK_ERROR_code_t boxed = PK_TOPOL_find_box(t, &box);
        if (boxed == KI_no_errors)
            for (int i = 0; i < 3; ++i)
                expect(std::isfinite(box.coord[i]) && std::isfinite(box.coord[i + 3]) && box.coord[i] <= box.coord[i + 3],
                       "box", t, i);
        else
            for (double c : box.coord) expect(c == -7.0, "failed box wrote", t, boxed);
    }

    // One sheet body per face of a body (CRSOFA of the face alone); the
    // bodies made.
    std::vector<int> sheets_of_faces(int body) {
        std::vector<int> sheets;
        std::vector<int> faces = in_body(body, KI_class_face);
        if (faces.size() > 12) faces.resize(12);
        for (int face : faces) {
            sync_bodies();
            int list = list_made(KI_class_tag_list, {face}), option = KI_solid_from_faces;
            int made_bodies = -7, states = -7, ifail = -1;
            CRSOFA(&list, &option, &made_bodies, &states, &ifail);
            delete_entity(list);
            if (ifail != KI_no_errors) continue;
            const std::vector<int> got = take_list(made_bodies);
            expect(take_list(states).size() == got.size(), "CRSOFA states", face);
            for (int b : got) expect(is_body(b), "CRSOFA body", face, b);
            sheets.insert(sheets.end(), got.begin(), got.end());
        }
        sync_bodies();
        return sheets;
    }

    // PK_BODY_sew_bodies of the given bodies: the callers' three frees
    // release every block; a consumed body is dead, the others are listed
    // sewn or unsewn; a failed call changes nothing.
    void sew(Input& in, std::vector<int> bodies) {
        for (int extra = in.byte() % 4; extra > 0; --extra) {
            const uint8_t pick = in.byte();
            if (pick < 128 && !bodies.empty())
                bodies.push_back(bodies[in.byte() % bodies.size()]);
            else
                bodies.push_back(tag(in));
        }
        const std::map<int, std::string> before = digests();
        PK_BODY_sew_bodies_o_t options{};
        options.o_t_version = 8;
        options.number_of_iterations = in.byte() % 8 ? 1 + in.byte() % 3 : in.small();
        const double gap = length(in);
        int n_sewn = -7, n_unsewn = -7, n_groups = -7;
        PK_BODY_t* sewn = nullptr;
        PK_BODY_t* unsewn = nullptr;
        PK_BODY_problem_group_t* groups = nullptr;
        const PK_ERROR_code_t code =
            PK_BODY_sew_bodies(static_cast<int>(bodies.size()), bodies.empty() ? nullptr : bodies.data(), gap,
                               in.byte() % 8 ? &options : nullptr, &n_sewn, &sewn, &n_unsewn, &unsewn, &n_groups,
                               &groups);
        if (code != KI_no_errors) {
            expect(!sewn && !unsewn && !groups, "failed sewing handed out", code);
            unchanged(before, "failed sewing changed a body", code);
            return;
        }
        expect(n_sewn >= 0 && n_unsewn >= 0 && n_groups >= 0 && (n_sewn == 0) == !sewn &&
                   (n_unsewn == 0) == !unsewn && (n_groups == 0) == !groups,
               "sewing results", n_sewn, n_unsewn);
        std::vector<int> listed;
        for (int i = 0; i < n_sewn; ++i) listed.push_back(sewn[i]);
        for (int i = 0; i < n_unsewn; ++i) listed.push_back(unsewn[i]);
        for (int b : listed) expect(is_body(b), "a listed body is dead", b);
        for (int b : bodies)
            expect(!before.count(b) || !is_body(b) || std::count(listed.begin(), listed.end(), b) == 1,
                   "a given body neither consumed nor listed once", b);
        for (int i = 0; i < n_groups; ++i) {
            expect(groups[i].problem == KI_sew_multiple_sheets || groups[i].problem == KI_sew_unspecified,
                   "sewing problem", groups[i].problem);
            expect(groups[i].n_edges >= 0 && (groups[i].n_edges == 0) == !groups[i].edges, "problem edges", i);
            for (int e = 0; e < groups[i].n_edges; ++e) {
                PK_CLASS_t cls = 0;
                expect(PK_ENTITY_ask_class(groups[i].edges[e], &cls) == KI_no_errors && cls == KI_class_edge,
                       "a problem edge", groups[i].edges[e]);
            }
        }
        expect(PK_MEMORY_free(sewn) == KI_no_errors && PK_MEMORY_free(unsewn) == KI_no_errors &&
                   PK_MEMORY_free(groups) == KI_no_errors,
               "sewing results freed");
    }

    // SUBBYS of a body by others, itself, a body twice or a list of them:
    // the target keeps its tag and comes first, the tools die; a failed
    // call changes nothing.
    void subtract(Input& in) {
        int target = tag_of_class(in, KI_class_body), tools = 0;
        std::vector<int> cutters;
        if (in.byte() % 4 == 0) {
            tools = in.byte() % 2 ? target : tag_of_class(in, KI_class_body);
            cutters.push_back(tools);
        } else {
            cutters = some_bodies(in, 3);
            if (in.byte() % 8 == 0) cutters.push_back(target);
            tools = list_made(KI_class_tag_list, cutters);
        }
        const std::map<int, std::string> before = digests();
        int results = -7, n = -7, ifail = -1;
        SUBBYS(&target, &tools, &results, &n, &ifail);
        if (ifail != KI_no_errors) {
            unchanged(before, "failed SUBBYS changed a body", ifail);
        } else {
            const std::vector<int> got = take_list(results);
            expect(n >= 1 && got.size() == static_cast<size_t>(n) && got[0] == target, "SUBBYS results", target, n);
            for (int b : got) expect(is_body(b), "SUBBYS result", b);
            for (int tool : cutters) expect(!alive(tool), "a SUBBYS tool lives on", tool);
        }
        if (cutters.size() != 1 || tools != cutters[0]) delete_entity(tools);
    }

    // Tracking records: each a deletion or a creation of a tag, released.
    static void take_tracking(PK_TOPOL_track_r_t* tracking, PK_ERROR_code_t code) {
        expect(code == KI_no_errors || (tracking->n_track_records == 0 && !tracking->track_records),
               "a failed repair tracked", code);
        for (int i = 0; i < tracking->n_track_records; ++i) {
            const PK_TOPOL_track_record_t& r = tracking->track_records[i];
            expect((r.track == KI_track_delete && r.original != 0 && r.product == 0 && !alive(r.original)) ||
                       (r.track == KI_track_create && r.original == 0 && alive(r.product)),
                   "tracking record", r.track, r.original);
        }
        expect(PK_TOPOL_track_r_f(tracking) == KI_no_errors && tracking->n_track_records == 0, "tracking freed");
    }

    // MENDEN, the repairs, MERGEN, SIMPEN, SPLTEN and OFFABY on a body (or
    // a part of one, or any tag): what fails, or reports nothing done,
    // changes nothing; a mended body checks without faults.
    void repair(Input& in) {
        int body = tag_of_class(in, KI_class_body), ifail = -1;
        const std::map<int, std::string> before = digests();
        PK_TOPOL_track_r_t tracking = {-7, nullptr};
        bool kept = false;  // the call says it left the body as it was
        switch (in.byte() % 8) {
            case 0: {
                int option = in.byte() % 8 ? 1 : in.small(), state = -7;
                MENDEN(&body, &option, &state, &ifail);
                if (ifail == KI_no_errors && state == KI_mend_done) {
                    const int faults = check(body, in, true);
                    expect(faults == 0 || faults == -2, "a mended body does not check without faults", body, faults);
                    return;
                }
                if (ifail == KI_no_errors) expect(state == KI_mend_failed, "MENDEN state", body, state);
                kept = true;
                break;
            }
            case 1: {
                std::vector<int> edges = in_body(body, KI_class_edge);
                std::vector<int> picked(static_cast<size_t>(in.byte() % 4));
                for (int& e : picked) e = !edges.empty() && in.byte() % 8 ? edges[in.byte() % edges.size()] : tag(in);
                PK_EDGE_repair_o_t options{};
                options.o_t_version = in.byte() % 16 ? 3 : in.small();
                options.same_parameter = in.byte() % 2;
                options.max_tolerance = in.byte() % 2 ? 0.0 : length(in);
                options.rebuild_pcurves = in.byte() % 2;
                options.fix_vertices = in.byte() % 2;
                ifail = PK_EDGE_repair(static_cast<int>(picked.size()), picked.empty() ? nullptr : picked.data(),
                                       &options, &tracking);
                take_tracking(&tracking, ifail);
                break;
            }
            case 2: {
                std::vector<int> faces = in_body(body, KI_class_face);
                const int face = !faces.empty() && in.byte() % 8 ? faces[in.byte() % faces.size()] : tag(in);
                PK_FACE_repair_o_t options{};
                options.o_t_version = in.byte() % 16 ? 1 : in.small();
                options.fix_loops = in.byte() % 2;
                options.fix_self_intersection = in.byte() % 2;
                ifail = PK_FACE_repair(face, &options, &tracking);
                take_tracking(&tracking, ifail);
                break;
            }
            case 3: {
                PK_BODY_repair_shells_o_t options{};
                options.o_t_version = 1;
                options.body_kind = in.byte() % 8 ? KI_repair_keep_type : in.small();
                options.repair = in.byte() % 8 ? KI_repair_orient_shells : in.small();
                int status = -7;
                ifail = PK_BODY_repair_shells(body, &options, &status, &tracking);
                take_tracking(&tracking, ifail);
                if (ifail == KI_no_errors) {
                    expect(status == KI_repair_shells_ok || status == KI_repair_shells_failed ||
                               status == KI_repair_shells_partial,
                           "repair status", body, status);
                    kept = status == KI_repair_shells_failed;
                }
                break;
            }
            case 4: MERGEN(&body, &ifail); break;
            case 5: {
                int option = in.byte() % 8 ? KI_simplify_geometry : in.small(), count = -7;
                SIMPEN(&body, &option, &count, &ifail);
                kept = ifail == KI_no_errors && count == 0;
                break;
            }
            case 6: {
                int points = in.byte() % 8 ? 1 + in.byte() % 3 : in.small();
                SPLTEN(&body, &points, &ifail);
                break;
            }
            default: {
                if (offsets++ >= kMaxOffsets) return;
                // Up to 2 mm, at a tolerance of 1e-5 m, mostly: Open
                // CASCADE's offset of the centimetre bodies here by more
                // than their size, or to a far smaller tolerance, runs for
                // tens of seconds without looking at the abort request.
                double offset = in.byte() % 16 ? in.small() / 65536.0 : in.real();
                double tolerance = in.byte() % 16 ? 1e-5 : length(in);
                int zero = 0, state = -7;
                OFFABY(&body, &offset, &zero, &zero, &zero, &zero, &tolerance, &zero, &state, &ifail);
                break;
            }
        }
        if (kept || ifail != KI_no_errors) unchanged(before, "a repair that failed or did nothing changed a body", ifail);
    }

    // Primitive solids: spheres and cylinders of fuzzed size and place, of
    // the sound boxes' size (centimetres), so that they meet them.
    void primitive(Input& in) {
        double centre[3] = {in.small() / 4096.0, in.small() / 4096.0, in.small() / 4096.0};
        double axis[3] = {in.small() / 16.0, in.small() / 16.0, in.small() / 16.0};
        double radius = in.byte() % 8 ? (1 + in.byte()) / 10240.0 : in.real();
        double height = in.byte() % 8 ? (1 + in.byte()) / 10240.0 : in.real();
        int body = -7, ifail = -1;
        if (in.byte() % 2)
            CRSPSO(centre, &radius, &body, &ifail);
        else
            CRCYSO(centre, axis, &radius, &height, &body, &ifail);
        nothing_made(ifail, "a refused primitive made something");
    }

    // One operation on the bodies, now and then between a mark and a
    // roll-back to it, after which every body is as it was before.
    void body_step(Input& in) {
        if (body_calls >= kMaxBodyCalls || body_time > kBodyTime) return;
        ++body_calls;
        const auto started = std::chrono::steady_clock::now();
        const bool undo = in.byte() % 4 == 0;
        std::map<int, std::string> before;
        if (undo) {
            int mark = -7, ifail = -1;
            ROLSMK(&mark, &ifail);
            expect(ifail == KI_no_errors, "mark refused", ifail);
            mark_set(ifail, mark);
            before = digests();
        }
        switch (in.byte() % 8) {
            case 0:
                if (in.byte() % 2) {
                    primitive(in);
                } else {
                    crtoby(in, true);
                    sync_bodies();
                }
                break;
            case 1: {
                const std::map<int, std::string> kept = digests();
                check(tag_of_class(in, KI_class_body), in);
                unchanged(kept, "a check changed a body", 0);
                break;
            }
            case 2: tolerance(in); break;
            case 3: {
                const std::map<int, std::string> kept = digests();
                properties(in);
                unchanged(kept, "mass properties changed a body", 0);
                break;
            }
            case 4: {
                std::vector<int> sheets = sheets_of_faces(tag_of_class(in, KI_class_body));
                sew(in, sheets);
                break;
            }
            case 5: sew(in, some_bodies(in, 4)); break;
            case 6: subtract(in); break;
            default: repair(in); break;
        }
        body_time += std::chrono::steady_clock::now() - started;
        sync_bodies();
        if (undo) {
            int ifail = -1;
            ROLBLM(&ifail);
            expect(ifail == KI_no_errors, "roll-back after a body operation", ifail);
            roll_back_model(marks.back().second);
            unchanged(before, "a roll-back did not restore a body", 0);
        }
    }

    // The layer holds together and its counts are the model's.
    void check_counts() {
        std::string why;
        expect(pk_layer::layer_consistent(&why) || (std::fprintf(stderr, "%s\n", why.c_str()), false),
               "layer inconsistent");
        expect(pk_layer_live_entities() == model.live(), "live entities", static_cast<int>(pk_layer_live_entities()),
               static_cast<int>(model.live()));
        expect(pk_layer_live_blocks() == static_cast<long>(blocks.size()), "live blocks",
               static_cast<int>(pk_layer_live_blocks()), static_cast<int>(blocks.size()));
    }

    // --- Curves and transformations -------------------------------------------

    // A curve's type, interval and points at its ends and middle; false when
    // a read-back call fails or a point is not finite.
    static bool fingerprint(int t, Thing* thing) {
        int ifail = -1;
        double point[3], first[3], second[3], lengths[2];
        OUTCUR(&t, &thing->curve_type, point, first, second, lengths, &ifail);
        if (ifail != KI_no_errors) return false;
        double t0 = 0, t1 = 0;
        ENCUPA(&t, &t0, &t1, &ifail);
        if (ifail != KI_no_errors || !std::isfinite(t0) || !std::isfinite(t1) || !(t0 < t1)) return false;
        thing->print[0] = t0;
        thing->print[1] = t1;
        for (int k = 0; k < 3; ++k) {
            const double parameter = k == 0 ? t0 : k == 1 ? 0.5 * (t0 + t1) : t1;
            double* at = &thing->print[2 + 3 * k];
            ENPOPC(&t, &parameter, at, &ifail);
            if (ifail != KI_no_errors || !std::isfinite(at[0]) || !std::isfinite(at[1]) || !std::isfinite(at[2]))
                return false;
        }
        return true;
    }

    // The model of a call that may have made a curve: on success, the next
    // tag, and a curve that reads back with finite points.
    void curve_made(int code, int t) {
        if (code != KI_no_errors) return;
        Thing thing;
        thing.cls = KI_class_curve;
        expect(fingerprint(t, &thing), "made curve does not read back", t);
        made(code, t, thing);
    }

    // A live curve tag of the model, or any tag.
    int curve_tag(Input& in) {
        std::vector<int> curves;
        for (const auto& entry : model.things)
            if (entry.second.cls == KI_class_curve) curves.push_back(entry.first);
        if (curves.empty() || in.byte() % 8 == 0) return tag(in);
        return curves[in.byte() % curves.size()];
    }

    // Lists a read-back call made: each had the next tag, and is deleted
    // again.
    void lists_made(std::initializer_list<int> lists) {
        for (int list : lists) {
            expect(list == next_tag, "list tag out of sequence", list, next_tag);
            model.things[list] = Thing();
            ++next_tag;
            int ifail = -1;
            DELENT(&list, &ifail);
            expect(ifail == KI_no_errors, "read-back list not deleted", list, ifail);
        }
    }

    // A B-spline curve of data from the input: counts bounded, buffers as
    // long as the counts imply (also when a count is refused), knots either
    // sorted with repeats or raw.
    void make_bspline(Input& in) {
        int dimension = in.byte() % 8 == 0 ? in.small() : 3 + in.byte() % 2;
        int order = in.byte() % 8 == 0 ? in.small() : 2 + in.byte() % 4;
        int count = in.byte() % 13;
        const int total = count + std::max(order, 0);
        int knot_count = in.byte() % 4 == 0 ? in.small() : 0;
        std::vector<double> points(static_cast<size_t>(count * std::max(std::min(dimension, 4), 0)));
        for (size_t i = 0; i < points.size(); ++i)
            points[i] = (dimension == 4 && i % 4 == 3) ? (in.byte() % 8 ? 0.25 + in.byte() / 64.0 : in.real())
                                                       : in.real();
        std::vector<double> knots(static_cast<size_t>(std::max(total, 0)));
        if (in.byte() % 4) {
            double at = in.small() / 16.0;
            for (double& k : knots) {
                if (in.byte() % 3) at += in.byte() / 32.0;
                k = at;
            }
        } else {
            for (double& k : knots) k = in.real();
        }
        int state = -7, t = -7, ifail = -1;
        CRBSPC(&dimension, &order, &count, points.data(), knots.data(), &knot_count, &state, &t, &ifail);
        expect(ifail != KI_no_errors || state == 0, "CRBSPC state", state);
        curve_made(ifail, t);
        if (ifail != KI_no_errors) return;
        // OUBSPC gives back what was given.
        int got_dimension = 0, got_order = 0, got_count = 0, p = 0, k = 0, props = 0, nprops = -1;
        OUBSPC(&t, &got_dimension, &got_order, &got_count, &p, &k, &props, &nprops, &ifail);
        expect(ifail == KI_no_errors && got_dimension == dimension && got_order == order && got_count == count &&
                   nprops == 0,
               "OUBSPC", t, ifail);
        std::vector<double> back_points(points.size()), back_knots(knots.size());
        int one = 1, n = static_cast<int>(points.size());
        GTRLLI(&p, &one, &n, back_points.data(), &ifail);
        expect(ifail == KI_no_errors, "OUBSPC points", t, ifail);
        // Positions come back through the layer's millimetres, weights as given.
        for (size_t i = 0; i < points.size(); ++i)
            expect(std::fabs(back_points[i] - points[i]) <= 1e-15 * (1 + std::fabs(points[i])), "OUBSPC point", t,
                   static_cast<int>(i));
        n = static_cast<int>(knots.size());
        GTRLLI(&k, &one, &n, back_knots.data(), &ifail);
        expect(ifail == KI_no_errors && same_reals(back_knots, knots), "OUBSPC knots", t, ifail);
        lists_made({p, k, props});
    }

    void curve_step(Input& in, int which) {
        int ifail = -1;
        switch (which) {
            case 0: {  // CRLICU, CRCICU, CRELCU
                double point[3] = {in.real(), in.real(), in.real()};
                double direction[3] = {in.real(), in.real(), in.real()};
                double axis[3] = {in.real(), in.real(), in.real()};
                double big = in.real(), small = in.real();
                int t = -7;
                const int kind = in.byte() % 3;
                if (kind == 0) CRLICU(point, direction, &t, &ifail);
                if (kind == 1) CRCICU(point, direction, &big, &t, &ifail);
                if (kind == 2) CRELCU(point, direction, &big, axis, &small, &t, &ifail);
                expect(ifail != KI_no_errors || t > 0, "curve without a tag", kind);
                expect(ifail == KI_no_errors || t == -7, "failed call wrote its tag", kind, ifail);
                curve_made(ifail, t);
                break;
            }
            case 1:
                make_bspline(in);
                break;
            case 2: {  // CRTRCU, CRCUPC
                int basis = curve_tag(in), t = -7;
                double t0 = 0, t1 = 0;
                ENCUPA(&basis, &t0, &t1, &ifail);
                if (ifail != KI_no_errors) t0 = in.real(), t1 = in.real();
                double a = in.byte() % 4 ? t0 + (t1 - t0) * in.byte() / 255.0 : in.real();
                double b = in.byte() % 4 ? t0 + (t1 - t0) * in.byte() / 255.0 : in.real();
                if (in.byte() % 2) {
                    CRTRCU(&basis, &a, &b, &t, &ifail);
                } else {
                    double pa[3], pb[3];
                    int got = -1;
                    ENPOPC(&basis, &a, pa, &got);
                    if (got != KI_no_errors) pa[0] = pa[1] = pa[2] = in.real();
                    ENPOPC(&basis, &b, pb, &got);
                    if (got != KI_no_errors) pb[0] = pb[1] = pb[2] = in.real();
                    int option = in.byte() % 8 ? 2 : in.small();
                    CRCUPC(&basis, pa, pb, &t, &option, &ifail);
                }
                curve_made(ifail, t);
                break;
            }
            case 3: {  // CREROT, CRETRA
                double point[3] = {in.real(), in.real(), in.real()};
                double direction[3] = {in.real(), in.real(), in.real()};
                double amount = in.byte() % 4 ? in.small() / 64.0 : in.real();
                int t = -7;
                if (in.byte() % 2)
                    CREROT(point, direction, &amount, &t, &ifail);
                else
                    CRETRA(direction, &amount, &t, &ifail);
                expect(ifail == KI_no_errors || t == -7, "failed transformation wrote its tag", ifail);
                Thing thing;
                thing.cls = KI_class_transform;
                made(ifail, t, thing);
                break;
            }
            case 4: {  // APPTRA
                int target = in.byte() % 2 ? curve_tag(in) : tag(in), by = tag(in);
                const Thing* before = live(target);
                const Thing copy = before ? *before : Thing();
                APPTRA(&target, &by, &ifail);
                Thing* thing = live(target);
                if (ifail != KI_no_errors) {
                    if (thing) compare(target, copy);
                    break;
                }
                const Thing* motion = live(by);
                expect(thing && motion && motion->cls == KI_class_transform &&
                           (thing->cls == KI_class_point || thing->cls == KI_class_curve ||
                            thing->cls == KI_class_surface),
                       "APPTRA accepted", target, by);
                if (thing->cls == KI_class_point) {
                    OUTPOI(&target, thing->position, &ifail);
                } else if (thing->cls == KI_class_surface) {
                    ifail = pk_layer_eval_surface(target, thing->at[0], thing->at[1], thing->position);
                    expect(ifail == KI_no_errors && std::isfinite(thing->position[0]) &&
                               std::isfinite(thing->position[1]) && std::isfinite(thing->position[2]),
                           "moved surface", target, ifail);
                } else {
                    const int type = thing->curve_type;
                    expect(fingerprint(target, thing) && thing->curve_type == type, "moved curve", target);
                }
                break;
            }
            case 5: {  // evaluation of any tag
                int t = curve_tag(in);
                double parameter = in.byte() % 2 ? in.real() : 0.0;
                const Thing* thing = live(t);
                if (thing && thing->cls == KI_class_curve && in.byte() % 2)
                    parameter = thing->print[0] + (thing->print[1] - thing->print[0]) * in.byte() / 255.0;
                double point[3] = {-7, -7, -7};
                ENPOPC(&t, &parameter, point, &ifail);
                expect(ifail != KI_no_errors || (thing && thing->cls == KI_class_curve), "ENPOPC answers", t, ifail);
                if (ifail != KI_no_errors) {
                    expect(point[0] == -7 && point[1] == -7 && point[2] == -7, "failed ENPOPC wrote", t, ifail);
                    break;
                }
                expect(std::isfinite(point[0]) && std::isfinite(point[1]) && std::isfinite(point[2]), "ENPOPC finite",
                       t);
                double located = -7;
                ENPAPC(&t, point, &located, &ifail);
                expect(ifail != KI_no_errors || std::isfinite(located), "ENPAPC finite", t, ifail);
                break;
            }
            case 6: {  // read-back
                int t = curve_tag(in);
                const int kind = in.byte() % 4;
                int dimension = 0, order = 0, count = 0, p = 0, k = 0, props = 0, nprops = -1;
                if (kind == 0) {
                    double tolerance = in.byte() % 4 ? 1e-5 : in.real();
                    int option = in.byte() % 8 ? 0 : in.small();
                    OUBSCU(&t, &tolerance, &option, &dimension, &order, &count, &p, &k, &props, &nprops, &ifail);
                    if (ifail == KI_no_errors) lists_made({p, k, props});
                } else if (kind == 1) {
                    OUBSPC(&t, &dimension, &order, &count, &p, &k, &props, &nprops, &ifail);
                    if (ifail == KI_no_errors) lists_made({p, k, props});
                } else if (kind == 2) {
                    int basis = 0;
                    double ends[6], parameters[2];
                    OUTRCU(&t, &basis, ends, parameters, &ifail);
                } else {
                    const Thing* thing = live(t);
                    double a[3], b[3];
                    for (int i = 0; i < 3; ++i) {
                        a[i] = thing && thing->cls == KI_class_curve && in.byte() % 4 ? thing->print[2 + i] : in.real();
                        b[i] = thing && thing->cls == KI_class_curve && in.byte() % 4 ? thing->print[8 + i] : in.real();
                    }
                    // Tolerances bounded below, so that a run asks for at most
                    // some tens of thousands of points.
                    double tolerance = std::max(1e-6, std::fabs(in.small() / 1000.0));
                    double angle = std::max(0.01, std::fabs(in.small() / 64.0));
                    double chord = std::max(0.01, std::fabs(in.small() / 16.0));
                    if (in.byte() % 8 == 0) tolerance = in.real();
                    int list = 0, n = -1;
                    OUCOCU(&t, a, b, &tolerance, &angle, &chord, &list, &n, &ifail);
                    if (ifail == KI_no_errors) {
                        expect(n >= 6 && n % 3 == 0, "OUCOCU count", t, n);
                        std::vector<double> reals(static_cast<size_t>(n));
                        int one = 1, read = -1;
                        GTRLLI(&list, &one, &n, reals.data(), &read);
                        for (double r : reals) expect(std::isfinite(r), "OUCOCU point", t);
                        lists_made({list});
                    }
                }
                break;
            }
            default: {  // the degeneracy find and fix
                int t = curve_tag(in);
                PK_CURVE_find_degens_o_t options = {1};
                PK_CURVE_degens_r_t found = {0, nullptr};
                if (PK_CURVE_find_degens(t, &options, &found) != KI_no_errors) break;
                PK_CURVE_fix_degens_o_t fix = {1, 0, in.byte() % 4 ? 1e-5 : in.real(), 0.0};
                PK_CURVE_fix_degens_r_t fixed = {-7, nullptr};
                const PK_ERROR_code_t code = PK_CURVE_fix_degens(t, &found, &fix, &fixed);
                if (code == KI_no_errors) {
                    expect(fixed.n_curves == (found.n_degens > 0 ? 1 : 0), "fix count", t, fixed.n_curves);
                    if (fixed.n_curves == 1) curve_made(KI_no_errors, fixed.curves[0]);
                }
                expect(PK_CURVE_degens_f(&found) == KI_no_errors && found.n_degens == 0, "degens freed", t);
                break;
            }
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (pk_layer_reset() != KI_no_errors) return 0;
    pk_layer_set_time_budget(kCallBudgetSeconds);
    Fuzzer fuzzer;
    Input in(data, size);
    for (int n = 0; n < kMaxCalls && !in.done(); ++n) fuzzer.step(in);
    fuzzer.compare_all();
    for (void* block : fuzzer.blocks) expect(PK_MEMORY_free(block) == KI_no_errors, "free at the end");
    expect(pk_layer_live_blocks() == 0, "blocks left");
    pk_layer_stop();
    return 0;
}
