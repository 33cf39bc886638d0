// Feature primitive records: every kind created, copied (through its psol) and
// freed with its value and expression pairs; empty records and their defaults;
// missing pointers; sub-records; failed allocations.
#include "gco/objects/feature_primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gco/gco_error.h"
#include "gco/gco_test_support.h"
#include "gco/objects/curves.h"

namespace {

// Checks the feature primitive records through their create, copy and free calls, and through the
// psol object that can hold any of them as an untyped pointer. A table built by record_kinds pairs
// each psol subtype with a function that makes a filled record and one that compares a copy; the
// first two tests run the whole table, once normally and once with allocations failing. The
// remaining tests call single record functions to pin down defaults, unit directions, what counts
// as empty, and the reports for wrong codes and missing pointers. Create calls copy what they are
// given, so templates, contours and sub-records are freed by the code that made them, while a
// record put into a psol is freed with it.
const double p3a[3] = {1, 2, 3};
const double p3b[3] = {4, 5, 6};
// The length is 2 rather than 1 on purpose for sweeps: stored as a unit vector it becomes (0, 0,
// 1), so a direction that was not scaled is noticed.
const double p3c[3] = {0, 0, 2};
// Also used as the expected plane of an empty pproj, so changing these numbers breaks the defaults
// test.
const double f9a[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
// Differs from f9a at index 2 alone, 5 against 0, so the two planes of a sweep can be told apart.
const double f9b[9] = {0, 0, 5, 1, 0, 0, 0, 1, 0};
const double m12[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 8, 9};
const int32_t curve_ids[3] = {30, 31, 32};

// The template feature information every record is made from: one list of each kind.
feature_info* make_template_info() {
    const int32_t a[1] = {11};
    // This list has two entries, and a pthck record takes its length from it: each thickness made
    // from this template needs two values and two expressions.
    const int32_t b[2] = {21, 22};
    const int32_t vb[2] = {1, 0};
    const int32_t c[1] = {12};
    const int32_t d[1] = {23};
    // The caller owns the result and releases it with free_feature_info. None of the lists is
    // empty, which matters to the test that counts allocations up to the curve list of a pipe.
    return create_feature_info(2600, 4, 1, a, 2, b, vb, p3a, p3b, p3c, 1, c, 1, d);
}

// Builds a contour from the inside out: one cont_dom with two curves, one cont_sol around it, one
// cont_def around that. The caller owns the cont_def and must free it.
cont_def* make_contour() {
    const int32_t ids[2] = {40, 41};
    const double values[2] = {0, 0};
    const char* exprs[2] = {"0.0", "0.0"};
    cont_dom* dom = create_cont_dom(2600, 2, ids, values, exprs);
    const cont_dom* doms[1] = {dom};
    cont_sol* sol = create_cont_sol(2600, 1, doms, 1);
    const cont_sol* sols[1] = {sol};
    cont_def* def = create_cont_def(2600, 1, sols, f9a);
    // The inner levels can go here because each create call made its own copy of the level below.
    // If the cont_def still pointed at them, later comparisons would read freed memory.
    free_cont_sol(&sol);
    free_cont_dom(&dom);
    return def;
}

// Requires a deep copy: equal contents, but a different record and a different list address. A
// failed ASSERT leaves just this helper, so the caller still goes on to compare its own fields.
void expect_same_info(const feature_info* source, const feature_info* copy) {
    ASSERT_NE(source, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy->info_word, source->info_word);
    // The counts must agree before the loop, since it indexes both lists by the count of the copy.
    ASSERT_EQ(copy->n_ids_b, source->n_ids_b);
    EXPECT_NE(copy->ids_b, source->ids_b);
    for (int i = 0; i < copy->n_ids_b; ++i) EXPECT_EQ(copy->ids_b[i], source->ids_b[i]);
    // Reading element 0 relies on the template having at least one entry in this list;
    // make_template_info gives it one, 23.
    EXPECT_EQ(copy->ids_d[0], source->ids_d[0]);
}

void expect_same_text(const char* source, const char* copy) {
    // A null expression is a legal value and has to stay null in the copy, not turn into an empty
    // string.
    if (!source) {
        EXPECT_EQ(copy, nullptr);
        return;
    }
    EXPECT_STREQ(copy, source);
    // Equal text at the same address would mean that both records own one string, and freeing both
    // would release it twice.
    EXPECT_NE(copy, source);
}

void expect_same_value(const prim_value& source, const prim_value& copy) {
    // Compared exactly, without tolerance: a copy carries the number over and must not recompute
    // it from the expression.
    EXPECT_EQ(copy.value, source.value);
    expect_same_text(source.expr, copy.expr);
}

void expect_same_values(const prim_value* source, const prim_value* copy, int n) {
    for (int i = 0; i < n; ++i) expect_same_value(source[i], copy[i]);
}

void expect_same_doubles(const double* source, const double* copy, int n) {
    // Exact comparison again. The index is added to the message because a failure inside this loop
    // would otherwise not tell which element differs.
    for (int i = 0; i < n; ++i) EXPECT_EQ(copy[i], source[i]) << "at " << i;
}

// Follows the first cont_sol down to its first cont_dom, which is enough for contours from
// make_contour because they have one of each. Index 1 exists below because such a contour has two
// curves.
void expect_same_contour(const cont_def* source, const cont_def* copy) {
    ASSERT_NE(source, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    // Fatal, since the next lines read sols[0] of the copy.
    ASSERT_EQ(copy->nsols, 1);
    const cont_dom* a = source->sols[0]->doms[0];
    const cont_dom* b = copy->sols[0]->doms[0];
    EXPECT_NE(a, b);
    ASSERT_EQ(b->curve_count, a->curve_count);
    EXPECT_EQ(b->curves[1], a->curves[1]);
    expect_same_text(a->curve_exprs[1], b->curve_exprs[1]);
}

// One record kind: how to make a filled record and how to compare a copy.
struct RecordKind {
    // Passed to create_psol, and tells copy_psol and free_psol what kind of record the untyped
    // pointer leads to. It must therefore match the type that make returns.
    int subtype;
    const char* name;
    // Returns a new record made from the given feature information. The caller takes it over, in
    // the tests by storing it in a psol.
    std::function<void*(const feature_info*)> make;
    // Takes the source first and the copy second.
    std::function<void(const void*, const void*)> check;
};

// Turns a typed comparison into one on untyped pointers, so that records of different types fit in
// one table. R cannot be deduced from a lambda, so each use names it, and it must be the type made
// by the same table entry: the casts below go through void and the compiler cannot check them.
template <typename R>
std::function<void(const void*, const void*)> checker(std::function<void(const R&, const R&)> f) {
    // f is captured by value because the returned function outlives this call and its parameter.
    return [f](const void* a, const void* b) {
        const R& source = *static_cast<const R*>(a);
        const R& copy = *static_cast<const R*>(b);
        // Done here once for all kinds, so the comparisons in the table need to cover just the
        // fields of their own record.
        expect_same_info(source.finfo, copy.finfo);
        f(source, copy);
    };
}

// Builds the table. In each entry the comparison reads both records after make has returned, so a
// record that kept pointers to the local arrays or contours of its make function would not pass
// reliably.
std::vector<RecordKind> record_kinds() {
    std::vector<RecordKind> kinds;
    // Subtypes 1, 3, 4 and 5 share the prot record and differ in nothing but the subtype and the
    // name shown in a failure.
    auto prot_kind = [](int subtype, const char* name) {
        return RecordKind{subtype, name,
                          [](const feature_info* i) -> void* {
                              // The three expressions cover a number as text, a symbolic name and
                              // null, so one record takes expect_same_text through both of its
                              // branches.
                              return create_prot(2600, i, p3a, p3b, 1.5, "1.5", 2.5, "R", 3.5, nullptr);
                          },
                          checker<prot>([](const prot& s, const prot& c) {
                              expect_same_doubles(s.point1, c.point1, 3);
                              expect_same_doubles(s.point2, c.point2, 3);
                              expect_same_value(s.value1, c.value1);
                              expect_same_value(s.value2, c.value2);
                              expect_same_value(s.value3, c.value3);
                          })};
    };
    kinds.push_back(prot_kind(1, "sphere"));
    kinds.push_back({2, "box",
                     [](const feature_info* i) -> void* {
                         const double lengths[3] = {10, 20, 30};
                         // The middle expression is a name while its value is 20, so value and
                         // text have to be carried over separately.
                         const char* exprs[3] = {"10", "L2", "30"};
                         return create_ppipd(2600, i, p3a, p3b, p3c, p3a, lengths, exprs, 0.25, "v");
                     },
                     checker<ppipd>([](const ppipd& s, const ppipd& c) {
                         expect_same_doubles(s.origin, c.origin, 3);
                         expect_same_doubles(s.edge3, c.edge3, 3);
                         expect_same_doubles(s.lengths, c.lengths, 3);
                         // The strings are compared one by one because each is a separate
                         // allocation, unlike the lengths.
                         for (int k = 0; k < 3; ++k) expect_same_text(s.length_exprs[k], c.length_exprs[k]);
                         expect_same_value(s.value, c.value);
                     })});
    kinds.push_back(prot_kind(3, "cylinder"));
    kinds.push_back(prot_kind(4, "cone"));
    kinds.push_back(prot_kind(5, "torus"));
    kinds.push_back({6, "rotational sweep",
                     [](const feature_info* i) -> void* {
                         cont_def* contour = make_contour();
                         void* r = create_prswp(2600, i, contour, p3a, p3c, 0.0, "0", 3.0, "180", 0, "0.0", 0,
                                                "0.0");
                         // The sweep keeps its own copy of the contour, so this one must be freed
                         // here or it would leak.
                         free_cont_def(&contour);
                         return r;
                     },
                     checker<prswp>([](const prswp& s, const prswp& c) {
                         expect_same_contour(s.contour, c.contour);
                         expect_same_doubles(s.axis_point, c.axis_point, 3);
                         // The source axis was p3c, (0, 0, 2), and is held as (0, 0, 1). Scaling
                         // that once more gives the same numbers, so the exact comparison holds
                         // whether or not copying scales again.
                         expect_same_doubles(s.axis_dir, c.axis_dir, 3);
                         expect_same_value(s.angle1, c.angle1);
                         expect_same_value(s.angle2, c.angle2);
                         expect_same_value(s.value4, c.value4);
                     })});
    kinds.push_back({7, "pipe",
                     [](const feature_info* i) -> void* {
                         return create_ppipe(2600, i, 3, curve_ids, 2.0, "2", 0.0, "0.0", 0.001);
                     },
                     checker<ppipe>([](const ppipe& s, const ppipe& c) {
                         ASSERT_EQ(c.curve_count, 3);
                         // The curve list must be a new array; the ids inside are plain numbers
                         // and are compared by value.
                         EXPECT_NE(c.curves, s.curves);
                         for (int k = 0; k < 3; ++k) EXPECT_EQ(c.curves[k], s.curves[k]);
                         expect_same_value(s.radius, c.radius);
                         expect_same_value(s.inner_radius, c.inner_radius);
                         EXPECT_EQ(c.value3, s.value3);
                     })});
    kinds.push_back({8, "linear sweep",
                     [](const feature_info* i) -> void* {
                         cont_def* contour = make_contour();
                         void* r = create_plswp(2600, i, contour, p3c, 1, 0.0, "0", 5.0, "H", f9a, f9b, 0, "0.0", 0,
                                                "0.0", 0, "0.0", 0);
                         free_cont_def(&contour);
                         return r;
                     },
                     checker<plswp>([](const plswp& s, const plswp& c) {
                         expect_same_contour(s.contour, c.contour);
                         expect_same_doubles(s.direction, c.direction, 3);
                         EXPECT_EQ(c.mode, s.mode);
                         expect_same_value(s.length1, c.length1);
                         expect_same_value(s.length2, c.length2);
                         // The two planes passed in differ at index 2, so this comparison would
                         // notice a copy that put the first plane where the second belongs.
                         expect_same_doubles(s.plane2, c.plane2, 9);
                         expect_same_value(s.value5, c.value5);
                         EXPECT_EQ(c.flag, s.flag);
                     })});
    // The create call is spelled create_prmd, and reports carry that name, while the record type
    // and its copy and free calls use pprmd.
    kinds.push_back({9, "pyramid",
                     [](const feature_info* i) -> void* { return create_prmd(2600, i, 2, curve_ids, p3b, f9b); },
                     checker<pprmd>([](const pprmd& s, const pprmd& c) {
                         ASSERT_EQ(c.curve_count, 2);
                         EXPECT_EQ(c.curves[1], s.curves[1]);
                         EXPECT_NE(c.curves, s.curves);
                         expect_same_doubles(s.apex, c.apex, 3);
                         expect_same_doubles(s.frame, c.frame, 9);
                     })});
    kinds.push_back({11, "closed surface",
                     [](const feature_info* i) -> void* { return create_pclos(2600, i, 77); },
                     checker<pclos>([](const pclos& s, const pclos& c) { EXPECT_EQ(c.entity, s.entity); })});
    kinds.push_back({12, "offset",
                     [](const feature_info* i) -> void* { return create_pofst(2600, i, 78, 1.0, "1", 2.0, "2"); },
                     checker<pofst>([](const pofst& s, const pofst& c) {
                         EXPECT_EQ(c.entity, s.entity);
                         expect_same_value(s.offset1, c.offset1);
                         expect_same_value(s.offset2, c.offset2);
                     })});
    kinds.push_back({13, "projection",
                     [](const feature_info* i) -> void* { return create_pproj(2600, i, 79, p3b, f9b); },
                     checker<pproj>([](const pproj& s, const pproj& c) {
                         EXPECT_EQ(c.entity, s.entity);
                         expect_same_doubles(s.direction, c.direction, 3);
                         expect_same_doubles(s.plane, c.plane, 9);
                     })});
    // Subtypes 16 and 17 share the phole record: an option with three value pairs, then a second
    // option with four.
    auto hole_kind = [](int subtype, const char* name) {
        return RecordKind{subtype, name,
                          [](const feature_info* i) -> void* {
                              // Each pair has its own number and letter, so a copy that swaps two
                              // pairs or repeats one is caught.
                              return create_phole(2600, i, 3, 1, "a", 2, "b", 3, "c", 4, 5, "d", 6, "e", 7, "f", 8,
                                                  "g");
                          },
                          checker<phole>([](const phole& s, const phole& c) {
                              EXPECT_EQ(c.option, s.option);
                              EXPECT_EQ(c.option2, s.option2);
                              expect_same_values(s.values, c.values, 3);
                              expect_same_values(s.values2, c.values2, 4);
                          })};
    };
    kinds.push_back(hole_kind(16, "hole"));
    kinds.push_back(hole_kind(17, "slot"));
    // Used for subtypes 18 and 25, which are both made and compared as pgrve records.
    auto groove_kind = [](int subtype, const char* name) {
        return RecordKind{
            subtype, name,
            [](const feature_info* i) -> void* { return create_pgrve(2600, i, 2, 1, "a", 2, "b", 0.5, "c"); },
            checker<pgrve>([](const pgrve& s, const pgrve& c) {
                EXPECT_EQ(c.option, s.option);
                expect_same_values(s.values, c.values, 3);
            })};
    };
    kinds.push_back(groove_kind(18, "groove"));
    kinds.push_back({19, "pocket",
                     [](const feature_info* i) -> void* {
                         return create_ppock(2600, i, 1, 1, "a", 2, "b", 3, "c", 4, "d", 5, "e", 6, "f", 7, "g");
                     },
                     checker<ppock>([](const ppock& s, const ppock& c) {
                         EXPECT_EQ(c.option, s.option);
                         // Option and first value are both 1 in this record; the letters of the
                         // expressions still keep the seven pairs apart.
                         expect_same_values(s.values, c.values, 7);
                     })});
    kinds.push_back({20, "boss",
                     [](const feature_info* i) -> void* { return create_pboss(2600, i, 1, "a", 2, "b", 3, "c"); },
                     checker<pboss>([](const pboss& s, const pboss& c) { expect_same_values(s.values, c.values, 3); })});
    kinds.push_back({21, "pad",
                     [](const feature_info* i) -> void* {
                         return create_ppad(2600, i, 6, 1, "a", 2, "b", 3, "c", 4, "d", 5, "e");
                     },
                     checker<ppad>([](const ppad& s, const ppad& c) {
                         EXPECT_EQ(c.option, s.option);
                         expect_same_values(s.values, c.values, 5);
                     })});
    kinds.push_back({22, "user feature",
                     [](const feature_info* i) -> void* { return create_puser(2600, i, 80); },
                     checker<puser>([](const puser& s, const puser& c) { EXPECT_EQ(c.entity, s.entity); })});
    kinds.push_back({23, "fillet",
                     [](const feature_info* i) -> void* { return create_pfill(2600, i, 2.0, "2"); },
                     checker<pfill>([](const pfill& s, const pfill& c) {
                         expect_same_value(s.fillet_radius, c.fillet_radius);
                     })});
    kinds.push_back({24, "draft",
                     [](const feature_info* i) -> void* { return create_pdrft(2600, i, 0.1, "0.1000000000000000"); },
                     checker<pdrft>([](const pdrft& s, const pdrft& c) { expect_same_value(s.value, c.value); })});
    kinds.push_back(groove_kind(25, "chamfer"));
    kinds.push_back({26, "shell",
                     [](const feature_info* i) -> void* {
                         // Two values to match the two entries in the second list of the template.
                         const double values[2] = {0.5, 0.7};
                         const char* exprs[2] = {"0.5", "T"};
                         pthck* t1 = create_pthck(2600, i, values, exprs);
                         pthck* t2 = create_pthck(2600, i, values, exprs);
                         const pthck* thick[2] = {t1, t2};
                         void* r = create_pshll(2600, i, 1.0, "1", 0.0, "0.0", 2, thick);
                         // The shell copied both thickness records, so the originals are released
                         // here and the shell frees its own later.
                         free_pthck(&t1);
                         free_pthck(&t2);
                         return r;
                     },
                     checker<pshll>([](const pshll& s, const pshll& c) {
                         expect_same_value(s.offset1, c.offset1);
                         expect_same_value(s.offset2, c.offset2);
                         ASSERT_EQ(c.nthick, 2);
                         for (int k = 0; k < 2; ++k) {
                             // Each sub-record must be a new one; a shared pointer would be freed
                             // once with the source and once with the copy.
                             EXPECT_NE(c.thick[k], s.thick[k]);
                             expect_same_doubles(s.thick[k]->thicknesses, c.thick[k]->thicknesses, 2);
                             expect_same_text(s.thick[k]->thickness_exprs[1], c.thick[k]->thickness_exprs[1]);
                         }
                     })});
    kinds.push_back({27, "guided sweep",
                     [](const feature_info* i) -> void* {
                         cont_def* contour = make_contour();
                         void* r =
                             create_pswgd(2600, i, contour, 0, "0.0", 0, "0.0", 0, "0.0", 3, curve_ids, 50, -1);
                         free_cont_def(&contour);
                         return r;
                     },
                     checker<pswgd>([](const pswgd& s, const pswgd& c) {
                         expect_same_contour(s.contour, c.contour);
                         expect_same_values(s.values, c.values, 3);
                         ASSERT_EQ(c.curve_count, 3);
                         EXPECT_EQ(c.curves[2], s.curves[2]);
                         // Compared with the literals from the create call above, so this checks
                         // that they were stored as well as copied.
                         EXPECT_EQ(c.guide1, 50);
                         EXPECT_EQ(c.guide2, -1);
                     })});
    kinds.push_back({28, "instance",
                     [](const feature_info* i) -> void* {
                         // After the option come three integer pairs and then four floating-point
                         // pairs. The third integer pair has a null expression, which the copy
                         // must keep as null.
                         return create_pinst(2600, i, 1, 2, "2", 3, "N", 4, nullptr, 1, "a", 2, "b", 3, "c", 4, "d");
                     },
                     checker<pinst>([](const pinst& s, const pinst& c) {
                         EXPECT_EQ(c.option, s.option);
                         for (int k = 0; k < 3; ++k) {
                             EXPECT_EQ(c.ivalues[k].value, s.ivalues[k].value);
                             expect_same_text(s.ivalues[k].expr, c.ivalues[k].expr);
                         }
                         expect_same_values(s.values, c.values, 4);
                     })});
    kinds.push_back({29, "transformation",
                     [](const feature_info* i) -> void* { return create_ptransf(2600, i, 2, 5, "5", 1.5, "S", m12); },
                     checker<ptransf>([](const ptransf& s, const ptransf& c) {
                         EXPECT_EQ(c.option, s.option);
                         EXPECT_EQ(c.ivalue.value, s.ivalue.value);
                         expect_same_text(s.ivalue.expr, c.ivalue.expr);
                         expect_same_value(s.value, c.value);
                         expect_same_doubles(s.matrix, c.matrix, 12);
                     })});
    kinds.push_back({30, "variable fillet",
                     [](const feature_info* i) -> void* {
                         // Built in three levels: two points, an edge holding them, and the record
                         // holding the edge. Each level copies the one below it.
                         fillet_point* p1 = create_fillet_point(2600, 1.0, "1", 0.0, 1, 0.5);
                         fillet_point* p2 = create_fillet_point(2600, 2.0, "2", 1.0, 1, 0.5);
                         const fillet_point* points[2] = {p1, p2};
                         const int32_t ints[3] = {4, 0, 0};
                         fillet_edge* edge = create_fillet_edge(2600, ints, 1, "1", 2, "2", 2, points);
                         const fillet_edge* edges[1] = {edge};
                         const int32_t five[5] = {1, 2, 3, 4, 5};
                         void* r = create_pvfll(2600, i, five, 0.01, 1, edges);
                         // The edge and both points are still owned here after the record is made,
                         // so all three are freed; the order does not matter because none refers
                         // to another.
                         free_fillet_edge(&edge);
                         free_fillet_point(&p1);
                         free_fillet_point(&p2);
                         return r;
                     },
                     checker<pvfll>([](const pvfll& s, const pvfll& c) {
                         for (int k = 0; k < 5; ++k) EXPECT_EQ(c.ints[k], s.ints[k]);
                         EXPECT_EQ(c.value, s.value);
                         ASSERT_EQ(c.nfedges, 1);
                         const fillet_edge* se = s.fedges[0];
                         const fillet_edge* ce = c.fedges[0];
                         EXPECT_NE(ce, se);
                         // The literal is the first entry of ints above, so a source and copy that
                         // were both wrong would not pass.
                         EXPECT_EQ(ce->ints[0], 4);
                         expect_same_value(se->value2, ce->value2);
                         ASSERT_EQ(ce->point_count, 2);
                         for (int k = 0; k < 2; ++k) {
                             // The check goes down to the points because a copy that duplicated
                             // just the edge would still share them.
                             EXPECT_NE(ce->fpoints[k], se->fpoints[k]);
                             EXPECT_EQ(ce->fpoints[k]->radius, se->fpoints[k]->radius);
                             expect_same_text(se->fpoints[k]->radius_expression, ce->fpoints[k]->radius_expression);
                         }
                     })});
    kinds.push_back({31, "thickness",
                     [](const feature_info* i) -> void* {
                         const double values[2] = {0.5, 0.7};
                         // A null entry inside the expression list is accepted. A null list is
                         // not, as the thickness test further down shows.
                         const char* exprs[2] = {"0.5", nullptr};
                         return create_pthck(2600, i, values, exprs);
                     },
                     checker<pthck>([](const pthck& s, const pthck& c) {
                         EXPECT_NE(c.thicknesses, s.thicknesses);
                         expect_same_doubles(s.thicknesses, c.thicknesses, 2);
                         expect_same_text(s.thickness_exprs[0], c.thickness_exprs[0]);
                         expect_same_text(s.thickness_exprs[1], c.thickness_exprs[1]);
                     })});
    return kinds;
}

}  // namespace

// Every record kind, under every subtype that holds one, is made, copied
// through its psol, compared field by field, and freed.
TEST(FeaturePrimitives, EveryKindCopiesDeeplyThroughItsPsol) {
    feature_info* info = make_template_info();
    ASSERT_NE(info, nullptr);
    const std::vector<RecordKind> kinds = record_kinds();
    // The table covers 1 to 9, 11 to 13 and 16 to 31, which is 9 + 3 + 16 = 28. A new record kind
    // needs an entry above and a new count here.
    EXPECT_EQ(kinds.size(), 28u);   // every subtype with a record: 31 less the plane and the two body ids
    for (const RecordKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        psol* object = create_psol(2600, kind.subtype);
        ASSERT_NE(object, nullptr);
        // From here on the psol owns the record and frees it with itself, so there is no separate
        // free call for it.
        object->prim.record = kind.make(info);
        ASSERT_NE(object->prim.record, nullptr);
        psol* copy = nullptr;
        const std::string out = stderr_of([&] { copy = copy_psol(&object); });
        // A copy that succeeds must print nothing.
        EXPECT_EQ(out, "");
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy->prim.record, nullptr);
        EXPECT_NE(copy->prim.record, object->prim.record);
        // Must run while both objects are alive, since it reads the strings and lists of each.
        kind.check(object->prim.record, copy->prim.record);
        // Source and copy are freed one after the other: storage shared by the two would now be
        // released twice.
        free_psol(&object);
        free_psol(&copy);
        // Freeing also clears the pointer of the caller.
        EXPECT_EQ(copy, nullptr);
    }
    free_feature_info(&info);
}

// The same kinds with every allocation of a fresh copy failing in turn: null,
// a report, nothing leaked (the sanitizer checks), the source intact.
TEST(FeaturePrimitives, EveryFailedAllocationOfACopyGivesNull) {
    feature_info* info = make_template_info();
    for (const RecordKind& kind : record_kinds()) {
        SCOPED_TRACE(kind.name);
        psol* object = create_psol(2600, kind.subtype);
        object->prim.record = kind.make(info);
        bool reached_end = false;
        // Each round lets one more allocation succeed before the failure. If a copy needs 9,
        // rounds 0 to 8 each fail at a different one and round 9 completes, which ends the loop.
        // The limit of 80 keeps the loop finite.
        for (int fail_at = 0; fail_at < 80 && !reached_end; ++fail_at) {
            psol* copy = nullptr;
            bool failed = false;
            stderr_of([&] {
                AllocationFailure failure(fail_at);
                copy = copy_psol(&object);
                // Read inside the lambda because the failure object is destroyed when the lambda
                // ends.
                failed = failure.failed();
            });
            if (failed) {
                EXPECT_EQ(copy, nullptr) << "allocation " << fail_at;
            }
            reached_end = !failed;
            // Does nothing after a failed round, where copy is null, and releases the finished
            // copy in the last one.
            free_psol(&copy);
        }
        // Stays false if a copy needs 80 allocations or more; the limit in the loop then has to be
        // raised, or the later allocations go untested.
        EXPECT_TRUE(reached_end);
        // Freed after all the rounds, so a failed copy that had released part of its source would
        // show up here.
        free_psol(&object);
    }
    free_feature_info(&info);
}

TEST(FeaturePrimitives, EmptyRecordsAndTheirDefaults) {
    // Both codes ask for an empty record, and the other arguments may be left out. Codes such as
    // 2601, -2 and 7 are instead reported, as the next test shows.
    for (int code : {0, -1}) {
        SCOPED_TRACE(code);
        prot* rot = create_prot(code);
        EXPECT_EQ(rot->finfo, nullptr);
        EXPECT_EQ(rot->point1[2], 0.0);
        EXPECT_EQ(rot->point2[0], 0.0);
        // The second point defaults to (0, 0, 1), not to zero like the first.
        EXPECT_EQ(rot->point2[2], 1.0);
        EXPECT_EQ(rot->value1.value, 1.0);
        EXPECT_EQ(rot->value3.value, 1.0);
        EXPECT_EQ(rot->value2.expr, nullptr);
        free_prot(&rot);

        ppipd* box = create_ppipd(code);
        // The three unit edges laid end to end: offset 0 is (1, 0, 0), offset 3 is (0, 1, 0) and
        // offset 6 is (0, 0, 1).
        const double box_edges[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        expect_same_doubles(box_edges, box->edge1, 3);
        expect_same_doubles(box_edges + 3, box->edge2, 3);
        expect_same_doubles(box_edges + 6, box->edge3, 3);
        for (double length : box->lengths) EXPECT_EQ(length, 1.0);
        EXPECT_EQ(box->value.value, 0.0);
        free_ppipd(&box);

        pproj* projection = create_pproj(code);
        const double direction[3] = {0, 0, 1};
        expect_same_doubles(direction, projection->direction, 3);
        expect_same_doubles(f9a, projection->plane, 9);
        free_pproj(&projection);

        plswp* sweep = create_plswp(code);
        EXPECT_EQ(sweep->mode, 1);
        EXPECT_EQ(sweep->contour, nullptr);
        free_plswp(&sweep);

        ppipe* pipe = create_ppipe(code);
        EXPECT_EQ(pipe->curve_count, 0);
        EXPECT_EQ(pipe->curves, nullptr);
        free_ppipe(&pipe);
    }
}

TEST(FeaturePrimitives, BadCodeReportsAndGivesTheEmptyRecord) {
    feature_info* info = make_template_info();
    prot* rot = nullptr;
    // All other arguments are valid, so the code alone causes the report. The value 5 differs from
    // the default of 1, which lets the checks below show that the arguments were not used.
    std::string out = stderr_of([&] { rot = create_prot(2601, info, p3a, p3b, 5, "5", 5, "5", 5, "5"); });
    // A wrong code still gives a record, which the caller must free. A missing pointer gives null
    // instead.
    ASSERT_NE(rot, nullptr);
    EXPECT_EQ(out, gco_report(2, "create_prot", bad_create));
    EXPECT_EQ(rot->finfo, nullptr);
    EXPECT_EQ(rot->value1.value, 1.0);
    EXPECT_EQ(rot->point2[2], 1.0);
    free_prot(&rot);

    pprmd* pyramid = nullptr;
    out = stderr_of([&] { pyramid = create_prmd(-2, info, 2, curve_ids, p3a, f9a); });
    ASSERT_NE(pyramid, nullptr);
    EXPECT_EQ(out, gco_report(2, "create_prmd", bad_create));
    // Two curves were passed, so a count of 0 shows that they were ignored.
    EXPECT_EQ(pyramid->curve_count, 0);
    free_pprmd(&pyramid);

    fillet_edge* edge = nullptr;
    out = stderr_of([&] { edge = create_fillet_edge(7); });
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(out, gco_report(2, "create_fillet_edge", bad_create));
    free_fillet_edge(&edge);
    free_feature_info(&info);
}

TEST(FeaturePrimitives, SweepDirectionsAreStoredAsUnitVectors) {
    feature_info* info = make_template_info();
    // The contour may be null when a sweep is created; the call still gives a record.
    plswp* sweep = create_plswp(2600, info, nullptr, p3c, 1, 0, "0", 1, "1", f9a, f9b);
    ASSERT_NE(sweep, nullptr);
    EXPECT_EQ(sweep->direction[0], 0.0);
    // Dividing (0, 0, 2) by its length 2 gives exactly 1, so no tolerance is needed.
    EXPECT_EQ(sweep->direction[2], 1.0);
    free_plswp(&sweep);

    const double axis[3] = {3, 0, 4};
    prswp* turn = create_prswp(2600, info, nullptr, p3a, axis, 0, "0", 1, "1");
    ASSERT_NE(turn, nullptr);
    // The axis (3, 0, 4) has length 5, which gives 3 / 5 = 0.6 and 4 / 5 = 0.8. These have no
    // exact binary form, hence the comparison that allows for rounding.
    EXPECT_DOUBLE_EQ(turn->axis_dir[0], 0.6);
    EXPECT_DOUBLE_EQ(turn->axis_dir[2], 0.8);
    EXPECT_DOUBLE_EQ(std::sqrt(turn->axis_dir[0] * turn->axis_dir[0] + turn->axis_dir[2] * turn->axis_dir[2]), 1.0);
    free_prswp(&turn);

    // A zero direction is kept as it is instead of becoming NaN.
    const double zero[3] = {0, 0, 0};
    sweep = create_plswp(2600, info, nullptr, zero, 1, 0, "0", 1, "1", f9a, f9b);
    ASSERT_NE(sweep, nullptr);
    // NaN is unequal to everything, so this comparison would fail if the zero vector had been
    // divided by its length.
    for (double v : sweep->direction) EXPECT_EQ(v, 0.0);
    free_plswp(&sweep);
    free_feature_info(&info);
}

TEST(FeaturePrimitives, EmptySourcesCopyAsEmptyRecords) {
    feature_info* info = make_template_info();
    // A pipe without curves is empty whatever its other fields hold.
    ppipe* pipe = create_ppipe(2600, info, 0, nullptr, 9.0, "9", 1.0, "1", 0.5);
    ASSERT_NE(pipe, nullptr);
    // The source itself keeps its feature information and its radius of 9. The data is dropped by
    // the copy, not by the create call.
    EXPECT_NE(pipe->finfo, nullptr);
    ppipe* pipe_copy = copy_ppipe(&pipe);
    ASSERT_NE(pipe_copy, nullptr);
    // All of the source fields are given up, not just the curve list: the copy is the same as a
    // record made empty.
    EXPECT_EQ(pipe_copy->finfo, nullptr);
    EXPECT_EQ(pipe_copy->radius.value, 0.0);
    EXPECT_EQ(pipe_copy->radius.expr, nullptr);
    free_ppipe(&pipe_copy);
    free_ppipe(&pipe);

    // A prot without feature information copies as the default prot.
    prot* rot = create_prot(0);
    rot->value1.value = 42.0;
    prot* rot_copy = copy_prot(&rot);
    ASSERT_NE(rot_copy, nullptr);
    // The default 1, not the 42 set above, shows that the copy was made from defaults and not from
    // the source.
    EXPECT_EQ(rot_copy->value1.value, 1.0);
    EXPECT_EQ(rot_copy->point2[2], 1.0);
    free_prot(&rot_copy);
    free_prot(&rot);

    // A linear sweep without contour copies as the empty sweep.
    plswp* sweep = create_plswp(2600, info, nullptr, p3c, 0, 0, "0", 1, "1", f9a, f9b);
    plswp* sweep_copy = copy_plswp(&sweep);
    ASSERT_NE(sweep_copy, nullptr);
    EXPECT_EQ(sweep_copy->finfo, nullptr);
    // The source was made with mode 0, so the 1 seen here is the default of an empty sweep.
    EXPECT_EQ(sweep_copy->mode, 1);
    free_plswp(&sweep_copy);
    free_plswp(&sweep);
    free_feature_info(&info);
}

TEST(FeaturePrimitives, CopyOfEmptyHolderReports) {
    prot* none = nullptr;
    // The holder exists but contains null. That is reported with number 1 and bad_object, and the
    // result is null.
    std::string out = stderr_of([&] { EXPECT_EQ(copy_prot(&none), nullptr); });
    EXPECT_EQ(out, gco_report(1, "copy_prot", bad_object));
    pthck* no_thickness = nullptr;
    out = stderr_of([&] { EXPECT_EQ(copy_pthck(&no_thickness), nullptr); });
    EXPECT_EQ(out, gco_report(1, "copy_pthck", bad_object));
    pchmf* no_chamfer = nullptr;
    out = stderr_of([&] { EXPECT_EQ(copy_pchmf(&no_chamfer), nullptr); });
    EXPECT_EQ(out, gco_report(1, "copy_pchmf", bad_object));
    // Here the holder address itself is null, which gives the same report as a holder that
    // contains null.
    out = stderr_of([&] { EXPECT_EQ(copy_pprmd(nullptr), nullptr); });
    EXPECT_EQ(out, gco_report(1, "copy_pprmd", bad_object));
    // Frees of empty holders do nothing.
    free_prot(&none);
    free_pthck(nullptr);
    free_fillet_edge(nullptr);
}

TEST(FeaturePrimitives, ThicknessListsFollowTheFacesOfItsFeatureInformation) {
    const int32_t faces[3] = {5, 6, 7};
    const int32_t flags[3] = {0, 0, 0};
    const double zero[3] = {0, 0, 0};
    // The count of 3 in the second list sets how many thicknesses the record below reads from its
    // arrays.
    feature_info* three =
        create_feature_info(2600, 0, 0, nullptr, 3, faces, flags, zero, zero, zero, 0, nullptr, 0, nullptr);
    const double values[3] = {1, 2, 3};
    const char* exprs[3] = {"1", "2", "3"};
    pthck* thickness = create_pthck(2600, three, values, exprs);
    ASSERT_NE(thickness, nullptr);
    expect_same_doubles(values, thickness->thicknesses, 3);
    for (int i = 0; i < 3; ++i) expect_same_text(exprs[i], thickness->thickness_exprs[i]);
    free_pthck(&thickness);

    // With empty feature information there are no faces, so no lists are needed and the null
    // arguments below are accepted.
    feature_info* none = create_feature_info(0);
    thickness = create_pthck(2600, none, nullptr, nullptr);
    ASSERT_NE(thickness, nullptr);
    EXPECT_EQ(thickness->thicknesses, nullptr);
    EXPECT_EQ(thickness->thickness_exprs, nullptr);
    free_pthck(&thickness);

    // Without values for three faces: missing data.
    std::string out = stderr_of([&] { thickness = create_pthck(2600, three, values, nullptr); });
    // The values were passed; the null expression list alone is enough to make the call fail.
    EXPECT_EQ(thickness, nullptr);
    EXPECT_EQ(out, gco_report(7, "create_pthck", null_pointer));
    free_feature_info(&none);
    free_feature_info(&three);
}

TEST(FeaturePrimitives, MissingPointersReportNullPointer) {
    feature_info* info = make_template_info();
    const double lengths[3] = {1, 1, 1};
    const char* exprs[3] = {"1", "1", "1"};
    // Each entry names the function the report must mention and makes a call with a required
    // pointer missing. For list arguments the count is above zero, because a pipe with 0 curves
    // may have a null list. The plswp and prswp entries also pass a null contour, but that is
    // allowed; they fail because of the plane and the axis point.
    const struct Case {
        const char* function;
        std::function<void*()> make;
    } cases[] = {
        {"create_prot", [&]() -> void* { return create_prot(2600, info, p3a, nullptr, 1, "1", 1, "1", 1, "1"); }},
        {"create_prot", [&]() -> void* { return create_prot(2600, nullptr, p3a, p3b, 1, "1", 1, "1", 1, "1"); }},
        {"create_ppipd",
         [&]() -> void* { return create_ppipd(2600, info, p3a, p3a, nullptr, p3a, lengths, exprs, 0, "0"); }},
        {"create_ppipd", [&]() -> void* { return create_ppipd(2600, info, p3a, p3a, p3a, p3a, lengths, nullptr); }},
        {"create_ppipe", [&]() -> void* { return create_ppipe(2600, info, 2, nullptr, 1, "1", 0, "0", 0); }},
        {"create_plswp",
         [&]() -> void* { return create_plswp(2600, info, nullptr, p3c, 1, 0, "0", 1, "1", f9a, nullptr); }},
        {"create_prswp", [&]() -> void* { return create_prswp(2600, info, nullptr, nullptr, p3c); }},
        {"create_prmd", [&]() -> void* { return create_prmd(2600, info, 2, curve_ids, nullptr, f9a); }},
        {"create_prmd", [&]() -> void* { return create_prmd(2600, info, 2, nullptr, p3a, f9a); }},
        {"create_pofst", [&]() -> void* { return create_pofst(2600, info, 5, 1, nullptr, 2, "2"); }},
        {"create_pofst", [&]() -> void* { return create_pofst(2600, info, 5, 1, "1", 2, nullptr); }},
        {"create_pproj", [&]() -> void* { return create_pproj(2600, info, 5, p3a, nullptr); }},
        {"create_pswgd",
         [&]() -> void* { return create_pswgd(2600, info, nullptr, 0, "0", 0, "0", 0, "0", 2, nullptr, 0, 0); }},
        {"create_ptransf", [&]() -> void* { return create_ptransf(2600, info, 1, 1, "1", 1, "1", nullptr); }},
        {"create_pshll", [&]() -> void* { return create_pshll(2600, info, 1, "1", 1, "1", 2, nullptr); }},
        {"create_pvfll", [&]() -> void* { return create_pvfll(2600, info, nullptr, 0, 1, nullptr); }},
        {"create_fillet_edge", [&]() -> void* { return create_fillet_edge(2600, nullptr, 0, "0", 0, "0", 1, nullptr); }},
        {"create_pfill", [&]() -> void* { return create_pfill(2600, nullptr, 1, "1"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // Starts as a value that is not null, so the check below cannot pass unless the call
        // really returned null.
        void* record = reinterpret_cast<void*>(1);
        const std::string out = stderr_of([&] { record = c.make(); });
        EXPECT_EQ(record, nullptr);
        EXPECT_EQ(out, gco_report(7, c.function, null_pointer));
    }
    free_feature_info(&info);
}

TEST(FeaturePrimitives, PipeCurveListThatCannotBeHadIsReportedAsMissing) {
    feature_info* info = make_template_info();
    // Allocations: record, feature information and its five lists, then the curve list.
    ppipe* pipe = reinterpret_cast<ppipe*>(1);
    std::string out = stderr_of([&] {
        // Counting starts at 0: the record is 0, the feature information 1 and its five lists 2 to
        // 6, which makes the curve list 7. An empty list in the template, or another order of
        // allocation in create_ppipe, would move this number.
        AllocationFailure failure(7);
        pipe = create_ppipe(2600, info, 3, curve_ids, 1, "1", 0, "0", 0);
    });
    EXPECT_EQ(pipe, nullptr);
    // The report is the same one as for a null curve list, although curve_ids was passed.
    EXPECT_EQ(out, gco_report(7, "create_ppipe", null_pointer));
    free_feature_info(&info);
}

TEST(FeaturePrimitives, ShellWithTwoThicknessRecordsFreesEachOnce) {
    feature_info* info = make_template_info();
    const double values[2] = {0.5, 0.7};
    const char* exprs[2] = {"0.5", "0.7"};
    pthck* t1 = create_pthck(2600, info, values, exprs);
    // An empty record is put beside a filled one so that the shell has to copy and free both
    // sorts.
    pthck* empty = create_pthck(0);
    const pthck* thick[2] = {t1, empty};
    pshll* shell = create_pshll(2600, info, 1, "1", 0, "0.0", 2, thick);
    ASSERT_NE(shell, nullptr);
    ASSERT_EQ(shell->nthick, 2);
    // The shell holds its own copy, which is why t1 can be freed before it.
    EXPECT_NE(shell->thick[0], t1);
    EXPECT_EQ(shell->thick[1]->finfo, nullptr);   // an empty template gives an empty record
    EXPECT_EQ(shell->thick[1]->thicknesses, nullptr);
    free_pthck(&t1);
    free_pthck(&empty);
    psol* object = create_psol(2600, PSOL_SHELL);
    // Hands the shell to the psol, so there must be no free_pshll call after this.
    object->prim.record = shell;
    free_psol(&object);   // the sanitizer reports any double free or leak
    EXPECT_EQ(object, nullptr);
    free_feature_info(&info);
}
