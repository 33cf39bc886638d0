// Field-by-field comparison of two GCO blocks, for the round trip of the GCO
// interchange file: the slots' ids, headers, relations and attribute rows,
// and every object by its type, down to the sub-records the objects own.
//
// Doubles are compared bit for bit (binary form), or within one unit of
// their 16th significant digit (text form, which writes 16 digits). Arrays
// are compared over the lengths their counts give. The comparison stops at
// the first difference and names the slot, the type and the field.
//
// What the file does not carry is given by the caller as a list of skipped
// fields (type, psol sub-type, field name), so that the comparison of
// everything else stays whole.
#ifndef KW_TESTS_GCOFILE_GCO_BLOCK_COMPARE_H
#define KW_TESTS_GCOFILE_GCO_BLOCK_COMPARE_H

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/relations.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/contours.h"
#include "gco/objects/curves.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/dimensions_texts.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/fillet_point.h"
#include "gco/objects/generator.h"
#include "gco/objects/materials.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/psurface.h"
#include "gco/objects/sketch_objects.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"

// A field the file does not carry: skipped in entities of the type (and, for
// psols, of the sub-type; 0 for every sub-type). field is the name the
// comparison gives it (see the compare functions below), without indexes.
struct GcoSkippedField {
    // Matched against the entity type of the slot under comparison, not against the type of an
    // object embedded in it. To skip a field of a curve held by a face, the entry gives the face's
    // type and the full path inside the face.
    int type;
    // For a slot that is not a psol the current sub-type is 0, so an entry with another sub-type
    // matches nothing there.
    int subtype;
    // The whole path, prefix included and indexes removed: the field reported as
    // "sections[2].points[5]" is listed as "sections.points". Only the pointer is kept, so the
    // text has to outlive the comparison; a string literal does.
    const char* field;
};

// How two blocks are compared.
struct GcoCompareRules {
    // When false, doubles must agree in every bit, so +0 differs from -0, and texts keep their
    // line breaks in the comparison.
    bool text = false;                       // doubles within the text form's 16 digits
    std::vector<GcoSkippedField> skipped;    // fields the file does not carry
    // When false, a null text differs from "" and two null texts are still equal.
    bool null_text_is_empty = true;          // a null text and "" are the same (a length-0 string)
    // When false, relations() and attributes() first ask that both lists be present or both
    // absent, before they look at the counts. When true, a null list simply counts as 0 rows.
    bool absent_list_is_empty = true;
    // Has an effect only together with text. The replacement is made in the expected text alone,
    // so the actual text must already hold the blanks.
    bool line_breaks_are_blanks = true;      // text form: a text's line feeds and carriage returns read back as blanks        // no relation or attribute list and an empty one are the same
};

// Walks two blocks in parallel and keeps one piece of result, the text of the first difference.
// Every field comparison returns at once when that text is set, so the callers can run through
// their fields without testing each result. Loops and pointer accesses still need a done() or
// presence() test of their own. The expected side, the first argument, supplies the counts, type
// codes and sub-types that steer the walk.
class GcoBlockCompare {
public:
    // The rules are taken over by value and no method changes them afterwards; another set of
    // rules needs another comparer.
    explicit GcoBlockCompare(GcoCompareRules rules) : rules_(std::move(rules)) {}

    // True when the blocks are equal under the rules; else the first
    // difference is in difference().
    bool equal(const gco_block& expected, const gco_block& actual) {
        // Clearing the old difference makes the object usable for several pairs of blocks. Without
        // it a failed first call would make done() true and every later call would compare
        // nothing.
        diff_.clear();
        // The counts are checked before any slot because the loop below indexes both arrays by the
        // expected count. This difference is stored directly, without fail(), since no slot or
        // type applies yet; the skip list has no effect on it.
        if (expected.num_ents != actual.num_ents) {
            diff_ = "entity count: " + std::to_string(expected.num_ents) + " vs " + std::to_string(actual.num_ents);
            return false;
        }
        // The test on diff_ ends the walk at the first slot that differs, so difference() names
        // the lowest such slot.
        for (int32_t i = 0; i < expected.num_ents && diff_.empty(); ++i)
            slot(i, expected.gco_data[i], actual.gco_data[i]);
        // An empty text stands for equality, so every failure has to leave a non-empty one.
        return diff_.empty();
    }
    // Empty after a successful equal(). The reference is to a member, so the next call of equal()
    // changes the text seen through it.
    const std::string& difference() const { return diff_; }

    // ---- field comparisons (public so that focused tests can use them) ----
    void integer(const std::string& field, int64_t a, int64_t b) {
        // Characters, shorts, enumerations and 32-bit values are widened to 64 bits by the call,
        // which keeps their value, so one method serves all the whole-number fields. The value
        // test comes last, yet a difference is reported only if the field is not skipped.
        if (done() || skip(field) || a == b) return;
        fail(field, std::to_string(a) + " vs " + std::to_string(b));
    }
    void real(const std::string& field, double a, double b) {
        // Whether two doubles are equal depends on the rules: same_double() asks for equal bits,
        // or for closeness in the text form.
        if (done() || skip(field) || same_double(a, b)) return;
        // Large enough for both numbers: "%.17g" gives at most 24 characters, as in a negative
        // value with a three-digit exponent, so two of them with " vs " need 52 and the
        // terminator.
        char text[96];
        // Seventeen significant digits are enough to tell two different finite doubles apart, so
        // the message does not show the same number twice when only the last bit differs.
        std::snprintf(text, sizeof text, "%.17g vs %.17g", a, b);
        fail(field, text);
    }
    void text(const std::string& field, const char* a, const char* b) {
        if (done() || skip(field)) return;
        // Replacing null by "" here also keeps null away from std::string and strcmp below. With
        // the rule off, the next test handles the null cases.
        if (rules_.null_text_is_empty) {
            if (!a) a = "";
            if (!b) b = "";
        }
        if (!a || !b) {
            // At least one pointer is null at this point, so the pointers are equal only if both
            // are null, and that passes.
            if (a != b) fail(field, std::string(a ? "a text" : "no text") + " vs " + (b ? "a text" : "no text"));
            return;
        }
        if (rules_.text && rules_.line_breaks_are_blanks) {
            // The text form writes a carriage return or line feed of a text as a blank.
            std::string blanked(a);
            // For an expected "first\nline" the copy becomes "first line", which is what the
            // actual text must be. Each character is replaced singly, so "\r\n" becomes two blanks
            // and the length stays the same.
            for (char& ch : blanked)
                if (ch == '\n' || ch == '\r') ch = ' ';
            if (blanked != b) fail(field, "\"" + blanked + "\" vs \"" + b + "\"");
            return;
        }
        if (std::strcmp(a, b) != 0) fail(field, "\"" + std::string(a) + "\" vs \"" + b + "\"");
    }
    // Both present or both absent: true when both are there to compare.
    bool presence(const std::string& field, const void* a, const void* b) {
        // False has several meanings: an earlier difference, a skipped field, a mismatch just
        // recorded, or both pointers absent. In each case the caller must not read through the
        // pointers. A caller that has to know whether the comparison failed asks done(). Since the
        // skip list is consulted here, listing a pointer's name leaves out everything the caller
        // reads behind it.
        if (done() || skip(field)) return false;
        if ((a == nullptr) != (b == nullptr)) {
            fail(field, std::string(a ? "present" : "absent") + " vs " + (b ? "present" : "absent"));
            return false;
        }
        // Both sides agree by now, so testing one pointer answers for both.
        return a != nullptr;
    }
    // The elements are named field[k], and the skip list ignores indexes, so one entry with the
    // array's name covers the array's presence and all its elements.
    template <typename T>
    void integers(const std::string& field, const T* a, const T* b, int64_t n) {
        // A length of zero or less returns before the pointers are looked at: a null array and an
        // allocated but empty one are equal. The count itself is not compared here; the caller
        // does that first, because n comes from the expected side and indexes both arrays.
        if (n <= 0 || !presence(field, a, b)) return;
        for (int64_t k = 0; k < n && !done(); ++k) integer(field + "[" + std::to_string(k) + "]", a[k], b[k]);
    }
    void reals(const std::string& field, const double* a, const double* b, int64_t n) {
        // The same contract as integers(): the caller has compared the count, and n <= 0 makes the
        // pointers irrelevant.
        if (n <= 0 || !presence(field, a, b)) return;
        for (int64_t k = 0; k < n && !done(); ++k) real(field + "[" + std::to_string(k) + "]", a[k], b[k]);
    }

    // The difference text doubles as the stop flag. Loops test it so that they do not go on
    // building field names after a failure.
    bool done() const { return !diff_.empty(); }

    // The object comparisons, by type (also used for embedded objects).
    void point(const std::string& f, const gco_point& a, const gco_point& b) {
        // The prefix f is empty for a slot's own object and ends in a dot for an embedded one, so
        // the same method gives "x" in the first case and "generator.object.x" in the second.
        real(f + "x", a.x, b.x);
        real(f + "y", a.y, b.y);
        real(f + "z", a.z, b.z);
    }
    void conic(const std::string& f, const gco_conic& a, const gco_conic& b) {
        integer(f + "type", a.type, b.type);
        real(f + "vertex.x", a.vertex.x, b.vertex.x);
        real(f + "vertex.y", a.vertex.y, b.vertex.y);
        real(f + "vertex.z", a.vertex.z, b.vertex.z);
        real(f + "theta", a.theta, b.theta);
        real(f + "hmajor", a.hmajor, b.hmajor);
        real(f + "hminor", a.hminor, b.hminor);
        real(f + "start_angle", a.start_angle, b.start_angle);
        real(f + "end_angle", a.end_angle, b.end_angle);
        // The 3 by 3 matrix is passed as nine consecutive doubles in row order, so orient[4] in a
        // message is row 1, column 1.
        reals(f + "orient", &a.orient[0][0], &b.orient[0][0], 9);
    }
    void string(const std::string& f, const gco_string* a, const gco_string* b) {
        // The prefix is added before the word "string", so the axis of a surface of revolution is
        // listed as "axis.string" when its presence is checked, and its other fields as
        // "axis.num_sections" and so on.
        if (!presence(f + "string", a, b)) return;
        integer(f + "num_sections", a->num_sections, b->num_sections);
        // The section count was compared just above. If it differed, presence() returns false and
        // the shorter array is not indexed by the longer count.
        if (a->num_sections <= 0 || !presence(f + "sections", a->sections, b->sections)) return;
        for (int s = 0; s < a->num_sections && !done(); ++s) {
            const std::string g = f + "sections[" + std::to_string(s) + "].";
            integer(g + "num_points", a->sections[s].num_points, b->sections[s].num_points);
            // Three doubles a point: a section of 4 points compares 12. The count is widened
            // before the multiplication, so the product is formed in 64 bits.
            reals(g + "points", a->sections[s].points, b->sections[s].points, int64_t(a->sections[s].num_points) * 3);
        }
    }
    // Used for a slot's own curve, for generators and for the curves of a face. The skip list goes
    // by the slot's type, so an entry for curve slots has no effect on the curves inside a face.
    void pcurve(const std::string& f, const gco_pcurve* a, const gco_pcurve* b) {
        if (!presence(f + "pcurve", a, b)) return;
        integer(f + "type", a->type, b->type);
        integer(f + "degree", a->degree, b->degree);
        integer(f + "npoints", a->npoints, b->npoints);
        // The lengths below come from the type, degree and point count, so a difference in any of
        // these ends the comparison here.
        if (done()) return;
        // Four doubles for each control point: 5 points compare 20 values.
        reals(f + "points", a->points, b->points, int64_t(a->npoints) * 4);
        // The record of a pcurve that is not a NURBS ends after its control
        // points: its knots and the fields after them are what the library
        // makes of the points, not what the file holds.
        if (a->type != 'n') return;
        // The knot count is npoints + degree - 1: a curve of degree 3 with 5 points has 5 + 3 - 1
        // = 7 knots.
        reals(f + "knots", a->knots, b->knots, int64_t(a->npoints) + a->degree - 1);
        reals(f + "origin", a->origin, b->origin, 3);
        integer(f + "trim_flag", a->trim_flag, b->trim_flag);
        reals(f + "extents", a->extents, b->extents, 2);
        integer(f + "uniform", a->uniform, b->uniform);
        integer(f + "rational", a->rational, b->rational);
        integer(f + "closed", a->closed, b->closed);
        integer(f + "iges_type", a->iges_type, b->iges_type);
        integer(f + "planar", a->planar, b->planar);
        integer(f + "link1_low", a->link1_low, b->link1_low);
        integer(f + "link2_low", a->link2_low, b->link2_low);
        integer(f + "link1_high", a->link1_high, b->link1_high);
        integer(f + "link2_high", a->link2_high, b->link2_high);
        integer(f + "work", a->work, b->work);
    }
    // In contrast to pcurve(), there is no early end for types other than 'n': knots and all the
    // later fields are compared for every surface type. What the file does not carry for one of
    // them has to be in the skip list.
    void psurface(const std::string& f, const gco_psurface* a, const gco_psurface* b) {
        if (!presence(f + "psurface", a, b)) return;
        integer(f + "type", a->type, b->type);
        integer(f + "udegree", a->udegree, b->udegree);
        integer(f + "vdegree", a->vdegree, b->vdegree);
        integer(f + "ncols", a->ncols, b->ncols);
        integer(f + "nrows", a->nrows, b->nrows);
        real(f + "spare", a->spare, b->spare);
        // The row, column and degree values must agree before they are used as lengths for both
        // surfaces.
        if (done()) return;
        // rows is an array of row pointers, each with ncols points of 4 doubles: 3 rows of 4
        // columns compare three runs of 16. The presence of the array is checked whenever there
        // are rows, even with no columns; the runs are then empty.
        if (a->nrows > 0 && presence(f + "rows", a->rows, b->rows))
            for (int r = 0; r < a->nrows && !done(); ++r)
                reals(f + "rows[" + std::to_string(r) + "]", a->rows[r], b->rows[r], int64_t(a->ncols) * 4);
        // The u knots go with the columns and the v knots with the rows. With 4 columns of degree
        // 3 and 3 rows of degree 2 this gives 4 + 3 - 1 = 6 and 3 + 2 - 1 = 4 knots.
        reals(f + "uknots", a->uknots, b->uknots, int64_t(a->ncols) + a->udegree - 1);
        reals(f + "vknots", a->vknots, b->vknots, int64_t(a->nrows) + a->vdegree - 1);
        reals(f + "origin", a->origin, b->origin, 3);
        integer(f + "uniform_u", a->uniform_u, b->uniform_u);
        integer(f + "uniform_v", a->uniform_v, b->uniform_v);
        integer(f + "rational", a->rational, b->rational);
        integer(f + "uclosed", a->uclosed, b->uclosed);
        integer(f + "vclosed", a->vclosed, b->vclosed);
        integer(f + "iges_type", a->iges_type, b->iges_type);
        integer(f + "planar", a->planar, b->planar);
        integer(f + "degenerate_sides", a->degenerate_sides, b->degenerate_sides);
        integer(f + "cache_field2", a->cache_field2, b->cache_field2);
        integer(f + "cache_field3", a->cache_field3, b->cache_field3);
        integer(f + "pdegen_code", a->pdegen_code, b->pdegen_code);
    }
    // A generator is a kind code with an untyped pointer. The pointer can be cast only by the
    // kind, so the order kind, presence, cast has to be kept.
    void generator(const std::string& f, const gco_generator* a, const gco_generator* b) {
        if (!presence(f + "generator", a, b)) return;
        integer(f + "kind", a->kind, b->kind);
        // If the kinds differ, the comparison ends here; otherwise the switch would cast the
        // actual object to a type it does not have.
        if (done() || !presence(f + "object", a->object, b->object)) return;
        const std::string g = f + "object.";
        switch (a->kind) {
        case GCO_POINT: point(g, *static_cast<gco_point*>(a->object), *static_cast<gco_point*>(b->object)); break;
        case GCO_CONIC: conic(g, *static_cast<gco_conic*>(a->object), *static_cast<gco_conic*>(b->object)); break;
        case GCO_STRING: string(g, static_cast<gco_string*>(a->object), static_cast<gco_string*>(b->object)); break;
        case GCO_PCURVE: pcurve(g, static_cast<gco_pcurve*>(a->object), static_cast<gco_pcurve*>(b->object)); break;
        case GCO_PSURFACE:
            psurface(g, static_cast<gco_psurface*>(a->object), static_cast<gco_psurface*>(b->object));
            break;
        // An unknown kind is a failure rather than a silent pass, so a generator that was not
        // compared cannot count as equal. A new kind of generator needs a case above.
        default: fail(f + "kind", "no comparison for generator kind " + std::to_string(a->kind));
        }
    }
    // A template because the cylinder, cone, sphere and torus are separate types that share these
    // three member names. Each caller compares its radii or angle itself.
    template <typename T>
    void frame(const std::string& f, const T& a, const T& b) {
        reals(f + "centre_point", a.centre_point, b.centre_point, 3);
        reals(f + "reference_axis", a.reference_axis, b.reference_axis, 3);
        reals(f + "centre_vector", a.centre_vector, b.centre_vector, 3);
    }
    void plane(const std::string& f, const gco_plane& a, const gco_plane& b) {
        // Both the equation's coefficients and the origin with its two vectors are compared as
        // stored; neither set is derived from the other here.
        real(f + "a", a.a, b.a);
        real(f + "b", a.b, b.b);
        real(f + "c", a.c, b.c);
        real(f + "d", a.d, b.d);
        reals(f + "org", a.org, b.org, 3);
        reals(f + "uvec", a.uvec, b.uvec, 3);
        reals(f + "vvec", a.vvec, b.vvec, 3);
    }
    // A polygon list of npoly polygons (k, k indexes, ...).
    void polygons(const std::string& f, const int32_t* a, const int32_t* b, int32_t npoly) {
        // The list holds its lengths inside itself, so it cannot be compared as one array of known
        // size. Its total length becomes known only by walking it.
        if (npoly <= 0 || !presence(f, a, b)) return;
        int64_t at = 0;
        for (int p = 0; p < npoly && !done(); ++p) {
            // The length word is compared before it is used. For the list 3, 0, 1, 2, 4, 5, 6, 7,
            // 8 with two polygons, the walk reads 3 at place 0, compares places 1 to 3, moves to
            // 4, reads 4 there and compares places 5 to 8.
            integer(f + "[" + std::to_string(at) + "]", a[at], b[at]);
            const int32_t k = a[at];
            // A negative length would move the walk backwards, so it ends here. A length of 0 is
            // allowed: no indexes are compared and the walk advances by one.
            if (done() || k < 0) return;
            // The run's name carries its start behind a plus sign, outside brackets, so it stays
            // in the name the skip list sees. To leave out a polygon list, the entry gives the
            // list's own name, which stops at the presence test above.
            integers(f + "+" + std::to_string(at + 1), a + at + 1, b + at + 1, k);
            at += k + 1;
        }
    }
    // The record that the parametric solids share. Four lists follow their own counts, and each
    // count is compared just before the lists it governs, so a difference in it keeps them from
    // being read.
    void feature(const std::string& f, const feature_info* a, const feature_info* b) {
        if (!presence(f + "finfo", a, b)) return;
        const std::string g = f + "finfo.";
        integer(g + "info_word", a->info_word, b->info_word);
        integer(g + "n_ids_a", a->n_ids_a, b->n_ids_a);
        integers(g + "ids_a", a->ids_a, b->ids_a, a->n_ids_a);
        integer(g + "n_ids_b", a->n_ids_b, b->n_ids_b);
        integers(g + "ids_b", a->ids_b, b->ids_b, a->n_ids_b);
        // values_b runs in step with ids_b and has no count of its own. thickness() uses the same
        // count for its arrays.
        integers(g + "values_b", a->values_b, b->values_b, a->n_ids_b);
        reals(g + "vector_a", a->vector_a, b->vector_a, 3);
        reals(g + "vector_b", a->vector_b, b->vector_b, 3);
        reals(g + "vector_c", a->vector_c, b->vector_c, 3);
        integer(g + "n_ids_c", a->n_ids_c, b->n_ids_c);
        integers(g + "ids_c", a->ids_c, b->ids_c, a->n_ids_c);
        integer(g + "n_ids_d", a->n_ids_d, b->n_ids_d);
        integers(g + "ids_d", a->ids_d, b->ids_d, a->n_ids_d);
    }
    // A number and the text of its expression. Both names get a suffix, so skipping such a value
    // takes the entries "radius.value" and "radius.expr"; an entry "radius" alone would match
    // nothing.
    void pair(const std::string& f, const prim_value& a, const prim_value& b) {
        real(f + ".value", a.value, b.value);
        text(f + ".expr", a.expr, b.expr);
    }
    // No presence test is made here, so both pointers must lead to at least n records. The callers
    // pass the fixed lengths of their record types.
    void pairs(const std::string& f, const prim_value* a, const prim_value* b, int n) {
        for (int k = 0; k < n && !done(); ++k) pair(f + "[" + std::to_string(k) + "]", a[k], b[k]);
    }
    // As pair(), with a whole number in place of the double, so the value is compared exactly in
    // the text form too.
    void int_pair(const std::string& f, const prim_int_value& a, const prim_int_value& b) {
        integer(f + ".value", a.value, b.value);
        text(f + ".expr", a.expr, b.expr);
    }
    // Three levels are walked: the contour, its sols and the doms of each, which hold the curves.
    // Each level compares its count, then the presence of its pointer array, then each pointer
    // before following it.
    void contour(const std::string& f, const cont_def* a, const cont_def* b) {
        if (!presence(f + "contour", a, b)) return;
        const std::string g = f + "contour.";
        integer(g + "nsols", a->nsols, b->nsols);
        if (a->nsols > 0 && presence(g + "sols", a->sols, b->sols))
            for (int s = 0; s < a->nsols && !done(); ++s) {
                const cont_sol* sa = a->sols[s];
                const cont_sol* sb = b->sols[s];
                const std::string h = g + "sols[" + std::to_string(s) + "].";
                // presence() is false for two absent entries as well as for a mismatch. With
                // continue, two absent entries go on to the next one, while a mismatch ends the
                // loop through its done() condition.
                if (!presence(h + "sol", sa, sb)) continue;
                integer(h + "ndoms", sa->ndoms, sb->ndoms);
                if (sa->ndoms > 0 && presence(h + "doms", sa->doms, sb->doms))
                    for (int d = 0; d < sa->ndoms && !done(); ++d) {
                        const cont_dom* da = sa->doms[d];
                        const cont_dom* db = sb->doms[d];
                        const std::string k = h + "doms[" + std::to_string(d) + "].";
                        if (!presence(k + "dom", da, db)) continue;
                        integer(k + "curve_count", da->curve_count, db->curve_count);
                        // The identifiers, values and expressions of the curves are three parallel
                        // arrays under the one curve_count.
                        integers(k + "curves", da->curves, db->curves, da->curve_count);
                        reals(k + "curve_values", da->curve_values, db->curve_values, da->curve_count);
                        if (da->curve_count > 0 && presence(k + "curve_exprs", da->curve_exprs, db->curve_exprs))
                            for (int c = 0; c < da->curve_count && !done(); ++c)
                                text(k + "curve_exprs", da->curve_exprs[c], db->curve_exprs[c]);
                    }
                // Compared after the doms, so if both differ the message names the dom.
                integer(h + "flag", sa->flag, sb->flag);
            }
        reals(g + "frame", a->frame, b->frame, 9);
    }
    // The record's arrays have no count of their own: their length is n_ids_b of the feature
    // record. That record is therefore compared first, and a difference in the count stops the
    // rest.
    void thickness(const std::string& f, const pthck* a, const pthck* b) {
        if (!presence(f + "pthck", a, b)) return;
        feature(f, a->finfo, b->finfo);
        // Without a feature record the length is 0, so neither array is looked at.
        const int n = a->finfo ? a->finfo->n_ids_b : 0;
        reals(f + "thicknesses", a->thicknesses, b->thicknesses, n);
        if (n > 0 && presence(f + "thickness_exprs", a->thickness_exprs, b->thickness_exprs))
            for (int k = 0; k < n && !done(); ++k)
                text(f + "thickness_exprs", a->thickness_exprs[k], b->thickness_exprs[k]);
    }
    // Each edge has a fixed part and a counted list of points along it. The points are optional:
    // an edge with a point_count of 0 is complete after its two values.
    void fillet_edges(const std::string& f, const pvfll& a, const pvfll& b) {
        integer(f + "nfedges", a.nfedges, b.nfedges);
        if (a.nfedges <= 0 || !presence(f + "fedges", a.fedges, b.fedges)) return;
        for (int e = 0; e < a.nfedges && !done(); ++e) {
            const fillet_edge* ea = a.fedges[e];
            const fillet_edge* eb = b.fedges[e];
            const std::string g = f + "fedges[" + std::to_string(e) + "].";
            // Two absent edges match, and the loop goes on to the next one. The same holds for the
            // points below.
            if (!presence(g + "edge", ea, eb)) continue;
            integers(g + "ints", ea->ints, eb->ints, 3);
            pair(g + "value1", ea->value1, eb->value1);
            pair(g + "value2", ea->value2, eb->value2);
            integer(g + "point_count", ea->point_count, eb->point_count);
            // Leaves only this edge; the remaining edges are still compared unless a difference
            // was recorded.
            if (ea->point_count <= 0 || !presence(g + "fpoints", ea->fpoints, eb->fpoints)) continue;
            for (int p = 0; p < ea->point_count && !done(); ++p) {
                const fillet_point* pa = ea->fpoints[p];
                const fillet_point* pb = eb->fpoints[p];
                const std::string h = g + "fpoints[" + std::to_string(p) + "].";
                if (!presence(h + "point", pa, pb)) continue;
                real(h + "radius", pa->radius, pb->radius);
                text(h + "radius_expression", pa->radius_expression, pb->radius_expression);
                real(h + "lambda", pa->lambda, pb->lambda);
                integer(h + "tangency_type", pa->tangency_type, pb->tangency_type);
                real(h + "tangency_value", pa->tangency_value, pb->tangency_value);
            }
        }
    }

    // ---- annotations, drawings and parametric objects ----
    // A text body (type 4 and the texts of a dimension).
    void text_body(const std::string& f, const Gco_char_block* a, const Gco_char_block* b) {
        // Also called for optional texts, so two absent texts are a normal case and end here
        // without a difference.
        if (!presence(f + "text", a, b)) return;
        integer(f + "nlines", a->nlines, b->nlines);
        if (a->nlines > 0 && presence(f + "string", a->string, b->string))
            for (int l = 0; l < a->nlines && !done(); ++l) {
                const std::string g = f + "string[" + std::to_string(l) + "].";
                integer(g + "nchars", a->string[l].nchars, b->string[l].nchars);
                // The characters are compared as numbers over nchars, with no terminator expected,
                // so a zero among them does not end the comparison as it would in text().
                integers(g + "gco_chars", a->string[l].gco_chars, b->string[l].gco_chars, a->string[l].nchars);
            }
        real(f + "origin.x", a->origin.x, b->origin.x);
        real(f + "origin.y", a->origin.y, b->origin.y);
        real(f + "origin.z", a->origin.z, b->origin.z);
        // The parameters are stored inside the text record, not behind a pointer, so no presence
        // test is needed.
        const gco_text_params& p = a->params;
        const gco_text_params& q = b->params;
        integer(f + "params.justification", p.justification, q.justification);
        integer(f + "params.vjustification", p.vjustification, q.vjustification);
        integer(f + "params.proportional", p.proportional, q.proportional);
        integer(f + "params.mirror", p.mirror, q.mirror);
        real(f + "params.height", p.height, q.height);
        real(f + "params.thickness", p.thickness, q.thickness);
        real(f + "params.slant", p.slant, q.slant);
        real(f + "params.width", p.width, q.width);
        real(f + "params.base_angle", p.base_angle, q.base_angle);
        real(f + "params.line_spacing", p.line_spacing, q.line_spacing);
        real(f + "params.inter_char_spacing", p.inter_char_spacing, q.inter_char_spacing);
        reals(f + "orient", &a->orient[0][0], &b->orient[0][0], 9);
        integer(f + "font_id", a->font_id, b->font_id);
        text(f + "font_name", a->font_name, b->font_name);
    }
    // A fixed list of optional texts; a missing array is a list of absent entries.
    void text_slots(const std::string& f, Gco_char_block* const* a, Gco_char_block* const* b, int64_t entries) {
        // Both arrays are treated as if they had all their entries. A null array yields a null
        // pointer for each one, so it equals an allocated array of null pointers, but differs from
        // an array that holds a text.
        for (int64_t k = 0; k < entries && !done(); ++k)
            text_body(f + "[" + std::to_string(k) + "].", a ? a[k] : nullptr, b ? b[k] : nullptr);
    }
    void dim_line(const std::string& f, const dimension_line* a, const dimension_line* b) {
        // Serves both the dimension lines and the extension lines; the caller's prefix tells them
        // apart in the message.
        if (!presence(f + "line", a, b)) return;
        integer(f + "visible", a->visible, b->visible);
        integer(f + "start_arrow", a->start_arrow, b->start_arrow);
        integer(f + "end_arrow", a->end_arrow, b->end_arrow);
        real(f + "start.x", a->start.x, b->start.x);
        real(f + "start.y", a->start.y, b->start.y);
        real(f + "end.x", a->end.x, b->end.x);
        real(f + "end.y", a->end.y, b->end.y);
    }
    void dim_arc(const std::string& f, const dimension_arc* a, const dimension_arc* b) {
        if (!presence(f + "arc", a, b)) return;
        integer(f + "visible", a->visible, b->visible);
        integer(f + "start_arrow", a->start_arrow, b->start_arrow);
        integer(f + "end_arrow", a->end_arrow, b->end_arrow);
        real(f + "origin.x", a->origin.x, b->origin.x);
        real(f + "origin.y", a->origin.y, b->origin.y);
        real(f + "radius", a->radius, b->radius);
        real(f + "start_angle", a->start_angle, b->start_angle);
        real(f + "end_angle", a->end_angle, b->end_angle);
    }
    void datum(const std::string& f, const dim2_datum* a, const dim2_datum* b) {
        if (!presence(f + "datum", a, b)) return;
        integer(f + "he_id", a->he_id, b->he_id);
        integer(f + "picture", a->picture, b->picture);
        integer(f + "type", a->type, b->type);
        integer(f + "dim_point", a->dim_point, b->dim_point);
    }
    // A counted list of owned records compared by each.
    template <typename R, typename F>
    void records(const std::string& f, int32_t na, int32_t nb, R* const* a, R* const* b, F each) {
        // The count has a name of its own, "dimline.count" for example. An entry "dimline" in the
        // skip list therefore leaves out the records but still compares how many there are.
        integer(f + ".count", na, nb);
        if (na <= 0 || done() || !presence(f, a, b)) return;
        // The callback gets the raw pointers, either of which can be null, so it has to begin with
        // a presence test. Two absent records then match.
        for (int32_t k = 0; k < na && !done(); ++k) each(f + "[" + std::to_string(k) + "].", a[k], b[k]);
    }
    // Takes references, without a presence test: the caller replaces a missing expected appearance
    // by an empty one before the call.
    void dimension_appearance_record(const std::string& f, const dimension_appearance& a, const dimension_appearance& b) {
        integer(f + "standard", a.standard, b.standard);
        integer(f + "value_show", a.value_show, b.value_show);
        integer(f + "prefix_show", a.prefix_show, b.prefix_show);
        integer(f + "suffix_show", a.suffix_show, b.suffix_show);
        integer(f + "text_show", a.text_show, b.text_show);
        integer(f + "linear_precision", a.linear_precision, b.linear_precision);
        integer(f + "toler_precision", a.toler_precision, b.toler_precision);
        integer(f + "angular_precision", a.angular_precision, b.angular_precision);
        integer(f + "decimal_separator", a.decimal_separator, b.decimal_separator);
        integer(f + "tolerance_show", a.tolerance_show, b.tolerance_show);
        text(f + "tolerance_type", a.tolerance_type, b.tolerance_type);
        integer(f + "dual_mode", a.dual_mode, b.dual_mode);
        text(f + "first_mode", a.first_mode, b.first_mode);
        text(f + "second_mode", a.second_mode, b.second_mode);
        integer(f + "arrow_type", a.arrow_type, b.arrow_type);
        integer(f + "arrows_in", a.arrows_in, b.arrows_in);
        real(f + "arrow_diam", a.arrow_diam, b.arrow_diam);
        real(f + "arrow_length", a.arrow_length, b.arrow_length);
    }
    // Called twice for an appearance, for the first value and for the dual one. Two appearances
    // without a dual format match, because both pointers are null.
    void value_format(const std::string& f, const dim2_value_format* a, const dim2_value_format* b) {
        if (!presence(f + "format", a, b)) return;
        integer(f + "value_show", a->value_show, b->value_show);
        integer(f + "linear_precision", a->linear_precision, b->linear_precision);
        integer(f + "toler_precision", a->toler_precision, b->toler_precision);
        integer(f + "fraction_denominator", a->fraction_denominator, b->fraction_denominator);
        integer(f + "angular_precision", a->angular_precision, b->angular_precision);
        integer(f + "decimal_separator", a->decimal_separator, b->decimal_separator);
        integer(f + "suppress_trailing_zeros", a->suppress_trailing_zeros, b->suppress_trailing_zeros);
        integer(f + "tolerance_show", a->tolerance_show, b->tolerance_show);
        integer(f + "tolerance_type", a->tolerance_type, b->tolerance_type);
        integer(f + "tolerance_site", a->tolerance_site, b->tolerance_site);
        text(f + "units", a->units, b->units);
    }
    void dim2_appearance_record(const std::string& f, const dim2_appearance* a, const dim2_appearance* b) {
        if (!presence(f + "appearance", a, b)) return;
        integer(f + "standard", a->standard, b->standard);
        integer(f + "dual_mode_display", a->dual_mode_display, b->dual_mode_display);
        integer(f + "dual_mode_position", a->dual_mode_position, b->dual_mode_position);
        // The prefixes keep the two formats apart, giving "first_value.units" and
        // "dual_value.units" behind the caller's own prefix.
        value_format(f + "first_value.", a->first_value, b->first_value);
        value_format(f + "dual_value.", a->dual_value, b->dual_value);
        integer(f + "presentation_type", a->presentation_type, b->presentation_type);
        integer(f + "folded", a->folded, b->folded);
        integer(f + "text_pos", a->text_pos, b->text_pos);
        real(f + "break_pos", a->break_pos, b->break_pos);
    }
    // Optional both for a whole text block and for one of its lines, hence the null test in place
    // of one at each call.
    void frame_record(const std::string& f, const dim2_frame* a, const dim2_frame* b) {
        if (!presence(f + "frame", a, b)) return;
        integer(f + "type", a->type, b->type);
        real(f + "length", a->length, b->length);
        real(f + "height", a->height, b->height);
        real(f + "end_size", a->end_size, b->end_size);
        integer(f + "colour", a->colour, b->colour);
        integer(f + "int_colour", a->int_colour, b->int_colour);
        integer(f + "line_font", a->line_font, b->line_font);
        integer(f + "line_density", a->line_density, b->line_density);
        real(f + "line_width", a->line_width, b->line_width);
        integer(f + "ngraphics", a->ngraphics, b->ngraphics);
        // A counted list, in contrast to the single number of the same name in score_record().
        integers(f + "graphics", a->graphics, b->graphics, a->ngraphics);
    }
    void score_record(const std::string& f, const dim2_score* a, const dim2_score* b) {
        if (!presence(f + "score", a, b)) return;
        integer(f + "type", a->type, b->type);
        integer(f + "colour", a->colour, b->colour);
        real(f + "dist", a->dist, b->dist);
        integer(f + "line_font", a->line_font, b->line_font);
        integer(f + "line_density", a->line_density, b->line_density);
        real(f + "line_width", a->line_width, b->line_width);
        integer(f + "graphics", a->graphics, b->graphics);
    }
    // A sub-text line. A line of font -2 holds nchars UTF-8 bytes in the
    // first bytes of its cells: those bytes are compared, not the cells.
    void sub_text(const std::string& f, const dim2_text_line* a, const dim2_text_line* b) {
        if (!presence(f + "line", a, b)) return;
        integer(f + "nline", a->nline, b->nline);
        // The block is entered only if both lines have a string. When both lack one, the
        // comparison goes on with the fields after it.
        if (presence(f + "string", a->string, b->string)) {
            const int32_t n = a->string->nchars;
            integer(f + "string.nchars", n, b->string->nchars);
            // The unit of nchars depends on the font: bytes for font -2, cells for any other. The
            // expected line's font decides for both sides. Its own comparison comes further down,
            // so with different fonts the characters may be what the message names.
            if (a->params.font_id == -2 && n > 0 && presence(f + "string.chars", a->string->chars, b->string->chars))
                integers(f + "string.bytes", reinterpret_cast<const unsigned char*>(a->string->chars),
                         reinterpret_cast<const unsigned char*>(b->string->chars), n);
            else if (a->params.font_id != -2)
                integers(f + "string.chars", a->string->chars, b->string->chars, n);
        }
        integer(f + "origin_in_use", a->origin_in_use, b->origin_in_use);
        real(f + "origin.x", a->origin.x, b->origin.x);
        real(f + "origin.y", a->origin.y, b->origin.y);
        real(f + "radius", a->radius, b->radius);
        const dim2_text_line_params& p = a->params;
        const dim2_text_line_params& q = b->params;
        real(f + "params.height", p.height, q.height);
        real(f + "params.slant", p.slant, q.slant);
        real(f + "params.width", p.width, q.width);
        real(f + "params.line_spacing", p.line_spacing, q.line_spacing);
        real(f + "params.inter_char_spacing", p.inter_char_spacing, q.inter_char_spacing);
        integer(f + "params.colour", p.colour, q.colour);
        integer(f + "params.font_id", p.font_id, q.font_id);
        text(f + "params.font_name", p.font_name, q.font_name);
        integer(f + "params.text_density", p.text_density, q.text_density);
        real(f + "params.text_width", p.text_width, q.text_width);
        frame_record(f + "frame.", a->frame, b->frame);
        score_record(f + "score.", a->score, b->score);
    }
    // nlines and the number of sub-text records are separate counts, and the loop follows the
    // second. A block can hold several records for one line, each with its nline.
    void dim2_text(const std::string& f, const Gco_char_block2* a, const Gco_char_block2* b) {
        if (!presence(f + "block", a, b)) return;
        integer(f + "text_type", a->text_type, b->text_type);
        integer(f + "nlines", a->nlines, b->nlines);
        // The lambda captures this because records() takes a callable, not a member function.
        // sub_text() makes the presence test for each record.
        records(f + "stxt", a->nstxt, b->nstxt, a->stxt, b->stxt,
                [this](const std::string& g, const dim2_text_line* x, const dim2_text_line* y) { sub_text(g, x, y); });
        real(f + "origin.x", a->origin.x, b->origin.x);
        real(f + "origin.y", a->origin.y, b->origin.y);
        real(f + "origin.z", a->origin.z, b->origin.z);
        const dim2_block_params& p = a->params;
        const dim2_block_params& q = b->params;
        integer(f + "params.justification", p.justification, q.justification);
        integer(f + "params.vjustification", p.vjustification, q.vjustification);
        integer(f + "params.horiz_just", p.horiz_just, q.horiz_just);
        integer(f + "params.proportional", p.proportional, q.proportional);
        integer(f + "params.mirror", p.mirror, q.mirror);
        integer(f + "params.direction", p.direction, q.direction);
        real(f + "params.base_angle", p.base_angle, q.base_angle);
        reals(f + "orient", &a->orient[0][0], &b->orient[0][0], 9);
        integer(f + "orientation_relative_to", a->orientation_relative_to, b->orientation_relative_to);
        integer(f + "text_orientation", a->text_orientation, b->text_orientation);
        real(f + "text_to_dim_line_dist", a->text_to_dim_line_dist, b->text_to_dim_line_dist);
        frame_record(f + "frame.", a->frame, b->frame);
        score_record(f + "score.", a->score, b->score);
    }
    // A graphic element: the geometry its sub-type selects (none for another).
    void graphic(const std::string& f, const dim2_graphic* a, const dim2_graphic* b) {
        if (!presence(f + "graphic", a, b)) return;
        integer(f + "type", a->type, b->type);
        integer(f + "sub_type", a->sub_type, b->sub_type);
        const dim2_graphic_geometry& g = a->dim_graphics;
        const dim2_graphic_geometry& h = b->dim_graphics;
        // The member to read is chosen by the expected sub-type. If the sub-types differ, that is
        // already recorded and the comparisons in the chosen case return without effect. Members
        // that belong to other sub-types are not compared.
        switch (a->sub_type) {
        case 0:
            real(f + "dim_line.start.x", g.dim_line.start.x, h.dim_line.start.x);
            real(f + "dim_line.start.y", g.dim_line.start.y, h.dim_line.start.y);
            real(f + "dim_line.end.x", g.dim_line.end.x, h.dim_line.end.x);
            real(f + "dim_line.end.y", g.dim_line.end.y, h.dim_line.end.y);
            break;
        case 1:
            real(f + "dim_arc.origin.x", g.dim_arc.origin.x, h.dim_arc.origin.x);
            real(f + "dim_arc.origin.y", g.dim_arc.origin.y, h.dim_arc.origin.y);
            real(f + "dim_arc.radius", g.dim_arc.radius, h.dim_arc.radius);
            real(f + "dim_arc.start_angle", g.dim_arc.start_angle, h.dim_arc.start_angle);
            real(f + "dim_arc.end_angle", g.dim_arc.end_angle, h.dim_arc.end_angle);
            break;
        case 2: integer(f + "dim_conic", g.dim_conic, h.dim_conic); break;
        case 3: integer(f + "dim_pcurve", g.dim_pcurve, h.dim_pcurve); break;
        case 4: integer(f + "dim_fsol", g.dim_fsol, h.dim_fsol); break;
        default: break;
        }
        integer(f + "visible", a->visible, b->visible);
        integer(f + "colour", a->colour, b->colour);
        integer(f + "line_font", a->line_font, b->line_font);
        integer(f + "line_density", a->line_density, b->line_density);
        real(f + "line_width", a->line_width, b->line_width);
        integer(f + "nsymbols", a->nsymbols, b->nsymbols);
        // The elements are plain integers here; the symbol records themselves are in the
        // dimension's own list and are compared by term_symbol().
        integers(f + "term_symbols", a->term_symbols, b->term_symbols, a->nsymbols);
    }
    void term_symbol(const std::string& f, const dim2_term_symbol* a, const dim2_term_symbol* b) {
        if (!presence(f + "symbol", a, b)) return;
        integer(f + "type", a->type, b->type);
        integer(f + "sub_type", a->sub_type, b->sub_type);
        integer(f + "assoc_graphics", a->assoc_graphics, b->assoc_graphics);
        integer(f + "location", a->location, b->location);
        integer(f + "visible", a->visible, b->visible);
        real(f + "length", a->length, b->length);
        real(f + "diam", a->diam, b->diam);
        real(f + "angle", a->angle, b->angle);
        integer(f + "symbol_in", a->symbol_in, b->symbol_in);
        integer(f + "colour", a->colour, b->colour);
        integer(f + "int_colour", a->int_colour, b->int_colour);
        integer(f + "line_font", a->line_font, b->line_font);
        integer(f + "line_density", a->line_density, b->line_density);
        real(f + "line_width", a->line_width, b->line_width);
        real(f + "position.x", a->position.x, b->position.x);
        real(f + "position.y", a->position.y, b->position.y);
        integer(f + "ngraphics", a->ngraphics, b->ngraphics);
        // The integers under graphics run over the symbol's own ngraphics, not over the
        // dimension's count of the same name.
        integers(f + "graphics", a->graphics, b->graphics, a->ngraphics);
    }
    // A mask of words 16-bit words.
    void mask(const std::string& f, const uint16_t* a, const uint16_t* b, int64_t words) {
        // The length is in words, not in bits; the callers round their bit counts up. Whole words
        // are compared, so the unused bits of the last word must agree as well.
        integers(f, a, b, words);
    }
    void view_parms_record(const std::string& f, const view_parms& a, const view_parms& b) {
        integer(f + "hidden_line", a.hidden_line, b.hidden_line);
        integer(f + "hidden_line_colour", a.hidden_line_colour, b.hidden_line_colour);
        integer(f + "hidden_line_font", a.hidden_line_font, b.hidden_line_font);
        integer(f + "hidden_line_density", a.hidden_line_density, b.hidden_line_density);
        real(f + "hidden_line_width", a.hidden_line_width, b.hidden_line_width);
        integer(f + "smooth_edges", a.smooth_edges, b.smooth_edges);
        integer(f + "smooth_edge_colour", a.smooth_edge_colour, b.smooth_edge_colour);
        integer(f + "smooth_edge_font", a.smooth_edge_font, b.smooth_edge_font);
        integer(f + "smooth_edge_density", a.smooth_edge_density, b.smooth_edge_density);
        real(f + "smooth_edge_width", a.smooth_edge_width, b.smooth_edge_width);
        integer(f + "silhouettes", a.silhouettes, b.silhouettes);
        integer(f + "section_background", a.section_background, b.section_background);
        integer(f + "section_xhatch", a.section_xhatch, b.section_xhatch);
    }
    void material_parameter_record(const std::string& f, const material_parameter* a, const material_parameter* b) {
        if (!presence(f + "parameter", a, b)) return;
        integer(f + "unknown", a->unknown, b->unknown);
        integer(f + "type", a->type, b->type);
        text(f + "ctype", a->ctype, b->ctype);
        integer(f + "format", a->format, b->format);
        integer(f + "numitems", a->numitems, b->numitems);
        // format and numitems must agree before the items are read: the first selects the member,
        // the second bounds both arrays.
        if (a->numitems <= 0 || done() || !presence(f + "item", a->item, b->item)) return;
        for (int k = 0; k < a->numitems && !done(); ++k) {
            const std::string g = f + "item[" + std::to_string(k) + "]";
            const material_value& x = a->item[k];
            const material_value& y = b->item[k];
            // An item has one member for each format and no tag of its own; the parameter's format
            // letter says which one holds the value.
            switch (a->format) {
            case 'c': integer(g + ".char_value", x.char_value, y.char_value); break;
            case 's': integer(g + ".short_value", x.short_value, y.short_value); break;
            case 'i': integer(g + ".int_value", x.int_value, y.int_value); break;
            // The float is widened to double without loss, so equal floats stay equal bit for bit.
            case 'f': real(g + ".float_value", x.float_value, y.float_value); break;
            case 'd': real(g + ".double_value", x.double_value, y.double_value); break;
            case 't': text(g + ".text_value", x.text_value, y.text_value); break;
            default: return;   // no values are stored for another format
            }
        }
    }

private:
    // The field name without its indexes ("a[2].b" gives "a.b").
    static std::string bare(const std::string& field) {
        // Keeps the characters outside square brackets: "attributes[0].values[1].mask[2]" becomes
        // "attributes.values.mask". Dots stay, so the levels remain separate in the name.
        std::string out;
        int depth = 0;
        for (char c : field) {
            if (c == '[') ++depth;
            else if (c == ']') --depth;
            else if (depth == 0) out.push_back(c);
        }
        return out;
    }
    bool skip(const std::string& field) const {
        // Returning early for an empty list avoids building the bare name for every single field.
        if (rules_.skipped.empty()) return false;
        // The match is on the whole name, not on a beginning of it: "parms" does not match
        // "parms.hidden_line". Skipping a record works because its presence is tested under its
        // own name and the caller then does not enter it.
        const std::string name = bare(field);
        for (const GcoSkippedField& s : rules_.skipped)
            if (s.type == type_ && (s.subtype == 0 || s.subtype == subtype_) && name == s.field) return true;
        return false;
    }
    // Three stages: equal bits pass under either rule, the binary form ends there, and the text
    // form goes on to a tolerance that grows with the size of the numbers.
    bool same_double(double a, double b) const {
        uint64_t ua, ub;
        // The bytes are copied because reading a double through an integer pointer is undefined in
        // C++. Comparing bits also makes a NaN equal to itself, which == would not.
        std::memcpy(&ua, &a, sizeof a);
        std::memcpy(&ub, &b, sizeof b);
        if (ua == ub) return true;
        if (!rules_.text) return false;
        if (a == b) return true;   // +0 and -0 read back from "0" or "-0" alike
        // Equal infinities have passed already. What is left, an infinity against another value or
        // NaNs with different bits, has no useful distance and counts as different.
        if (!std::isfinite(a) || !std::isfinite(b)) return false;
        // One unit of the 16th significant digit of the larger value.
        const double larger = std::fmax(std::fabs(a), std::fabs(b));
        // For 1234.5 the logarithm's floor is 3, so the unit is 10^(3-15) = 10^-12; for 0.25 the
        // floor is -1 and the unit 10^-16. The larger value cannot be 0 here, since two zeros were
        // accepted above, so the logarithm is defined.
        const double unit = std::pow(10.0, std::floor(std::log10(larger)) - 15.0);
        return std::fabs(a - b) <= unit;
    }
    // The one place that writes a field's difference. It does not consult the skip list: the field
    // comparisons do that before they call it, and the direct calls for unknown types cannot be
    // skipped.
    void fail(const std::string& field, const std::string& what) {
        // Keeps the first difference; a later one would replace the cause by one of its
        // consequences.
        if (done()) return;
        // A message reads, for example, "slot 3 (type 6), field npoints: 4 vs 5", with the
        // expected value first. The sub-type is added for psols alone.
        diff_ = "slot " + std::to_string(slot_) + " (type " + std::to_string(type_) +
                (type_ == GCO_PSOL ? " sub-type " + std::to_string(subtype_) : std::string()) + "), field " + field +
                ": " + what;
    }

    // The names are fixed, not prefixed, because a slot has one header. They go through the skip
    // list too, so a field such as "header.usage" can be left out for one entity type.
    void header(const entity_header* a, const entity_header* b) {
        if (!presence("header", a, b)) return;
        integer("header.entity_type", a->entity_type, b->entity_type);
        integer("header.layer_number", a->layer_number, b->layer_number);
        integer("header.realm", a->realm, b->realm);
        integer("header.realm_id", a->realm_id, b->realm_id);
        integer("header.status", a->status, b->status);
        integer("header.visible", a->visible, b->visible);
        integer("header.usage", a->usage, b->usage);
    }
    void relations(const gco_relations* a, const gco_relations* b) {
        // A missing list counts as 0 rows, so under the default rule it equals a list whose count
        // is 0, and the two differ from a list with rows through the count.
        const int na = a ? a->num_relations : 0;
        const int nb = b ? b->num_relations : 0;
        if (!rules_.absent_list_is_empty && !presence("relations", a, b)) return;
        // When both lists have rows, equal counts come first because the loop indexes both arrays
        // by the expected one.
        integer("relations.num_relations", na, nb);
        if (na <= 0 || !presence("relations.rows", a->rows, b->rows)) return;
        for (int k = 0; k < na && !done(); ++k) {
            const std::string f = "relations.rows[" + std::to_string(k) + "].";
            integer(f + "rel_kind", a->rows[k].rel_kind, b->rows[k].rel_kind);
            integer(f + "rel_value1", a->rows[k].rel_value1, b->rows[k].rel_value1);
            integer(f + "rel_value2", a->rows[k].rel_value2, b->rows[k].rel_value2);
        }
    }
    // Returns a copy of cell k, or a cell of zero bytes if the row has no values or fewer than k +
    // 1. The fixed-layout rows can thus read all their cells whatever num_values says: a missing
    // number reads as 0 and a missing pointer as null.
    static gco_attribute_value cell(const gco_attribute& row, int k) {
        gco_attribute_value value;
        // The whole cell is cleared, not one member, because the caller chooses afterwards which
        // member to read.
        std::memset(&value, 0, sizeof value);
        if (row.values && k < row.num_values) value = row.values[k];
        return value;
    }
    void attribute_row(const std::string& f, const gco_attribute& a, const gco_attribute& b) {
        integer(f + "kind", a.kind, b.kind);
        integer(f + "key", a.key, b.key);
        text(f + "name", a.name, b.name);
        // Keys 1 and 2 have fixed layouts, and their value type and count do not describe the
        // cells. The general loop at the end would read the wrong members for them, so each has
        // its own branch and returns.
        if (a.key == 1) {
            // The bit array: cell 0 the bit count, cell 1 the mask of bits / 8 + 1 bytes.
            integer(f + "value_type", a.value_type == 't' ? 't' : 'i', b.value_type);
            // The expected row is adjusted before the comparison, the actual one is not. An
            // expected row of type 'c' with 1 value matches an actual one of type 'i' with 2,
            // since a bit array is held as two cells.
            integer(f + "num_values", a.num_values < 2 ? 2 : a.num_values, b.num_values);
            const int32_t bits = cell(a, 0).i;
            integer(f + "values[0].i", bits, cell(b, 0).i);
            const unsigned char* ma = cell(a, 1).mask;
            const unsigned char* mb = cell(b, 1).mask;
            // The mask has bits / 8 + 1 bytes: 17 bits give 3, and so do 16. With 0 bits one byte
            // is still compared. A negative bit count has no mask to compare.
            if (bits >= 0 && presence(f + "values[1].mask", ma, mb))
                integers(f + "values[1].mask", ma, mb, bits / 8 + 1);
            return;
        }
        integer(f + "value_type", a.value_type, b.value_type);
        integer(f + "num_values", a.num_values, b.num_values);
        if (done()) return;
        // Reached after the type and count were found equal, but neither is used below.
        if (a.key == 2) {
            // Eight cells, 2 and 4 doubles, whatever the value count.
            for (int k = 0; k < 8 && !done(); ++k) {
                // The cells past num_values read as zero on either side, so a row of 3 values is
                // compared as 3 cells and 5 zeros.
                const std::string g = f + "values[" + std::to_string(k) + "]";
                if (k == 2 || k == 4)
                    real(g + ".d", cell(a, k).d, cell(b, k).d);
                else
                    integer(g + ".i", cell(a, k).i, cell(b, k).i);
            }
            return;
        }
        // A row that announces values but has a null array reads as zeros here, so it equals a row
        // that holds that many zeros.
        for (int k = 0; k < a.num_values && !done(); ++k) {
            const std::string g = f + "values[" + std::to_string(k) + "]";
            const gco_attribute_value va = cell(a, k);
            const gco_attribute_value vb = cell(b, k);
            // The type letters were compared above, so the member chosen for the expected cell is
            // the right one for the actual cell too.
            switch (a.value_type) {
            case 'c': integer(g + ".c", va.c, vb.c); break;
            case 's': integer(g + ".s", va.s, vb.s); break;
            case 'i': integer(g + ".i", va.i, vb.i); break;
            case 'f': real(g + ".f", va.f, vb.f); break;
            case 'd': real(g + ".d", va.d, vb.d); break;
            // Goes by the text rules, so a null text and an empty one may be equal and line breaks
            // may be read as blanks.
            case 't': text(g + ".t", va.t, vb.t); break;
            default: return;   // no values are stored for another type
            }
        }
    }
    void attributes(const gco_attribute_list* a, const gco_attribute_list* b) {
        // Counts a missing list as empty, in the same way as relations().
        const int na = a ? a->num_attributes : 0;
        const int nb = b ? b->num_attributes : 0;
        if (!rules_.absent_list_is_empty && !presence("attributes", a, b)) return;
        integer("attributes.num_attributes", na, nb);
        if (na <= 0 || !presence("attributes.attributes", a->attributes, b->attributes)) return;
        // The rows are paired by position. The same attributes in another order are a difference,
        // usually reported at the first row's kind, key or name.
        for (int k = 0; k < na && !done(); ++k)
            attribute_row("attributes[" + std::to_string(k) + "].", a->attributes[k], b->attributes[k]);
    }

    // Both are only declared here: object() looks the type up in a table whose entries call the
    // methods of this class, so they are defined below the table.
    void psol_body(const psol& a, const psol& b);
    void object(int type, const void* a, const void* b);

    void slot(int32_t i, const gco_data& a, const gco_data& b) {
        // The slot, type and sub-type are set before any comparison, because skip() and fail()
        // read them. Set later, they would apply the previous slot's skip entries and name the
        // wrong slot.
        slot_ = i;
        // The type comes from the expected header; without a header it is 0. The actual type is
        // compared in header(), before the object is cast.
        type_ = a.header ? a.header->entity_type : 0;
        subtype_ = 0;
        // A psol's sub-type is in its object, so it can be read only if the slot has one.
        // Otherwise it stays 0, and skip entries limited to a sub-type do not apply.
        if (type_ == GCO_PSOL && a.entity) subtype_ = static_cast<const psol*>(a.entity)->subtype;
        // The slot's own data are compared in full even when it has no object.
        integer("he_id", a.he_id, b.he_id);
        integer("tg_id", a.tg_id, b.tg_id);
        header(a.header, b.header);
        relations(a.relations, b.relations);
        attributes(a.attributes, b.attributes);
        // A difference in the header, the entity type included, ends the comparison here. This
        // matters because object() casts both pointers by the expected type alone.
        if (done() || !presence("entity", a.entity, b.entity)) return;
        object(type_, a.entity, b.entity);
    }

    GcoCompareRules rules_;
    // Both the result and the stop flag: once it is set, the field comparisons do nothing until
    // equal() clears it.
    std::string diff_;
    // The slot, type and sub-type are context for messages and skip entries. A test that calls a
    // field method directly, without equal(), works with these starting values: its message says
    // slot -1 and type 0, and only skip entries for type 0 match.
    int32_t slot_ = -1;
    int type_ = 0;
    int subtype_ = 0;
};

// The comparison of each type's object: one entry per type.
struct GcoTypeComparison {
    // Entries are found by this code, and the first match is used, so a second entry for the same
    // type would have no effect.
    int type;
    // Receives the comparer, then the expected and the actual object, neither of them null. It
    // records a difference in the comparer and returns nothing.
    std::function<void(GcoBlockCompare&, const void*, const void*)> compare;
};

// An unchecked cast: the caller must know from the type code or sub-type that the object is a T,
// and the pointer must not be null because a reference is formed from it.
template <typename T>
const T& gco_as(const void* object) {
    return *static_cast<const T*>(object);
}

// The table that object() searches. A new entity type is supported by adding an entry here, unless
// it shares its object with a type already present. The lambdas can call just the public methods
// of the comparer, which is one more reason why those are public.
inline const std::vector<GcoTypeComparison>& gco_type_comparisons() {
    using C = GcoBlockCompare;
    // Built at the first call and kept for the rest of the run, so the lambdas are not wrapped
    // again for each object.
    static const std::vector<GcoTypeComparison> table = {
        {GCO_POINT, [](C& c, const void* a, const void* b) { c.point("", gco_as<gco_point>(a), gco_as<gco_point>(b)); }},
        {GCO_CONIC, [](C& c, const void* a, const void* b) { c.conic("", gco_as<gco_conic>(a), gco_as<gco_conic>(b)); }},
        {GCO_STRING,
         [](C& c, const void* a, const void* b) {
             c.string("", static_cast<const gco_string*>(a), static_cast<const gco_string*>(b));
         }},
        {GCO_PCURVE,
         [](C& c, const void* a, const void* b) {
             c.pcurve("", static_cast<const gco_pcurve*>(a), static_cast<const gco_pcurve*>(b));
         }},
        {GCO_PSURFACE,
         [](C& c, const void* a, const void* b) {
             c.psurface("", static_cast<const gco_psurface*>(a), static_cast<const gco_psurface*>(b));
         }},
        {GCO_TCYLINDER,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<gco_tcylinder>(a);
             const auto& y = gco_as<gco_tcylinder>(b);
             c.real("low_bound", x.low_bound, y.low_bound);
             c.real("high_bound", x.high_bound, y.high_bound);
             // Directrix and generator are the same kind of record; the prefixes give them
             // different names, such as "directrix.kind" and "generator.kind".
             c.generator("directrix.", x.directrix, y.directrix);
             c.generator("generator.", x.generator, y.generator);
         }},
        {GCO_SREVOLUTION,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<gco_srevolution>(a);
             const auto& y = gco_as<gco_srevolution>(b);
             // The axis is an embedded string record. Its sections and points are compared like
             // those of a string slot, with "axis." in front.
             c.string("axis.", x.axis, y.axis);
             c.real("start_angle", x.start_angle, y.start_angle);
             c.real("end_angle", x.end_angle, y.end_angle);
             c.generator("generator.", x.generator, y.generator);
         }},
        {GCO_RSURFACE,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<gco_rsurface>(a);
             const auto& y = gco_as<gco_rsurface>(b);
             c.integer("jdir", x.jdir, y.jdir);
             c.integer("pform", x.pform, y.pform);
             c.real("Vstart", x.Vstart, y.Vstart);
             c.real("Vend", x.Vend, y.Vend);
             c.string("string.", x.string, y.string);
             // curves is an array of exactly two pointers, without a count. Each entry can be null
             // by itself; generator() tests that.
             if (c.presence("curves", x.curves, y.curves)) {
                 c.generator("curves[0].", x.curves[0], y.curves[0]);
                 c.generator("curves[1].", x.curves[1], y.curves[1]);
             }
         }},
        {GCO_DESIGN,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<design>(a);
             const auto& y = gco_as<design>(b);
             c.text("name", x.name, y.name);
             c.integer("design_kind", x.design_kind, y.design_kind);
             c.integer("creation_date", x.creation_date, y.creation_date);
             c.integer("last_modification_date", x.last_modification_date, y.last_modification_date);
             c.real("units", x.units, y.units);
         }},
        {GCO_DETAIL,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<detail>(a);
             const auto& y = gco_as<detail>(b);
             c.integer("num_ents", x.num_ents, y.num_ents);
             // The members are compared in order, so the same set in another order is a
             // difference.
             c.integers("members", x.members, y.members, x.num_ents);
         }},
        {GCO_DITTO,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<ditto>(a);
             const auto& y = gco_as<ditto>(b);
             c.integer("detail_id", x.detail_id, y.detail_id);
             c.real("scale", x.scale, y.scale);
             // Twelve doubles are compared as one run, in the order in which they are stored.
             c.reals("transform", x.transform, y.transform, 12);
         }},
        {GCO_PLANE, [](C& c, const void* a, const void* b) { c.plane("", gco_as<gco_plane>(a), gco_as<gco_plane>(b)); }},
        {GCO_CYLINDER,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<gco_cylinder>(a);
             const auto& y = gco_as<gco_cylinder>(b);
             c.real("radius", x.radius, y.radius);
             // The empty prefix gives the frame's fields the plain names "centre_point",
             // "reference_axis" and "centre_vector".
             c.frame("", x, y);
         }},
        {GCO_CONE,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<gco_cone>(a);
             const auto& y = gco_as<gco_cone>(b);
             c.real("radius", x.radius, y.radius);
             c.real("cone_angle", x.cone_angle, y.cone_angle);
             c.frame("", x, y);
         }},
        {GCO_SPHERE,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<gco_sphere>(a);
             const auto& y = gco_as<gco_sphere>(b);
             c.real("radius", x.radius, y.radius);
             c.frame("", x, y);
         }},
        {GCO_TORUS,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<gco_torus>(a);
             const auto& y = gco_as<gco_torus>(b);
             c.real("major_radius", x.major_radius, y.major_radius);
             c.real("minor_radius", x.minor_radius, y.minor_radius);
             c.frame("", x, y);
         }},
        {GCO_COMP_CRV,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<gco_comp_crv>(a);
             const auto& y = gco_as<gco_comp_crv>(b);
             c.integer("ncurves", x.ncurves, y.ncurves);
             // Three parallel arrays of ncurves entries each. A difference in the count just above
             // keeps all three from being read.
             c.integers("curve_ids", x.curve_ids, y.curve_ids, x.ncurves);
             c.integers("directions", x.directions, y.directions, x.ncurves);
             c.integers("continuity", x.continuity, y.continuity, x.ncurves);
             c.integer("closed", x.closed, y.closed);
             c.real("tolerance", x.tolerance, y.tolerance);
         }},
        {GCO_VERTEX,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<gco_vertex>(a);
             const auto& y = gco_as<gco_vertex>(b);
             c.reals("org", x.org, y.org, 3);
             c.integer("solid", x.solid, y.solid);
             c.integer("ncurves", x.ncurves, y.ncurves);
             c.integers("edgelist", x.edgelist, y.edgelist, x.ncurves);
         }},
        {GCO_EDGE,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<gco_edge>(a);
             const auto& y = gco_as<gco_edge>(b);
             c.integer("curvid", x.curvid, y.curvid);
             c.integer("nface", x.nface, y.nface);
             // The arrays of an edge have fixed lengths. nface does not limit them, so both
             // entries of faceid are compared even when nface is below 2.
             c.integers("faceid", x.faceid, y.faceid, 2);
             c.integers("vertid", x.vertid, y.vertid, 2);
             c.integers("reserved", x.reserved, y.reserved, 4);
         }},
        {GCO_FACE,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<gco_face>(a);
             const auto& y = gco_as<gco_face>(b);
             c.integer("solid", x.solid, y.solid);
             c.integer("surfid", x.surfid, y.surfid);
             c.integer("ndom", x.ndom, y.ndom);
             c.integers("nedges", x.nedges, y.nedges, x.ndom);
             // The number of curve uses over all domains, which is the length of the three arrays
             // below. For 2 domains with 4 and 3 edges it is 7. Negative edge counts add nothing,
             // and a negative ndom or a missing nedges gives 0, so nothing is read.
             int64_t uses = 0;
             for (int d = 0; d < x.ndom && x.nedges; ++d) uses += x.nedges[d] > 0 ? x.nedges[d] : 0;
             c.integers("edgeptr", x.edgeptr, y.edgeptr, uses);
             c.integers("direction", x.direction, y.direction, uses);
             // One pointer for each use, in the order of edgeptr. Two absent curves match; the
             // array itself has to be present on both sides or on neither.
             if (uses > 0 && c.presence("curvelist", x.curvelist, y.curvelist))
                 for (int64_t k = 0; k < uses && !c.done(); ++k)
                     c.pcurve("curvelist[" + std::to_string(k) + "].", x.curvelist[k], y.curvelist[k]);
             c.integer("dirn", x.dirn, y.dirn);
         }},
        {GCO_BREP,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<gco_brep>(a);
             const auto& y = gco_as<gco_brep>(b);
             c.integer("complet", x.complet, y.complet);
             c.integer("nshells", x.nshells, y.nshells);
             c.integers("nfaces", x.nfaces, y.nfaces, x.nshells);
             // The face list has no count of its own: its length comes from the shells' face
             // counts, which is why nshells and nfaces are compared before it. Without the nfaces
             // array the length is 0.
             const int64_t total = x.nfaces ? brep_face_total(x.nshells, x.nfaces) : 0;
             c.integers("faceid", x.faceid, y.faceid, total);
         }},
        {GCO_FSOL,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<fsol>(a);
             const auto& y = gco_as<fsol>(b);
             c.integer("npts", x.npts, y.npts);
             c.integer("nfac", x.nfac, y.nfac);
             // Both arrays are indexed by the expected counts below, so the comparison ends here
             // if either count differs.
             if (c.done()) return;
             // The points are stored as rows of 3 doubles, one behind the other, and compared as a
             // single run: point 2's y is reported as points[7].
             if (x.npts > 0 && c.presence("points", x.points, y.points))
                 c.reals("points", &x.points[0][0], &y.points[0][0], int64_t(x.npts) * 3);
             if (x.nfac <= 0 || !c.presence("facets", x.facets, y.facets)) return;
             for (int f = 0; f < x.nfac && !c.done(); ++f) {
                 const std::string g = "facets[" + std::to_string(f) + "].";
                 c.reals(g + "normal", x.facets[f].normal, y.facets[f].normal, 3);
                 c.integer(g + "npoly", x.facets[f].npoly, y.facets[f].npoly);
                 // npoly counts polygons, not list entries; polygons() finds the end of the list
                 // by walking it.
                 c.polygons(g + "polys", x.facets[f].polys, y.facets[f].polys, x.facets[f].npoly);
                 c.integer(g + "colour", x.facets[f].colour, y.facets[f].colour);
             }
         }},
        {GCO_FSOL2,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<fsol2>(a);
             const auto& y = gco_as<fsol2>(b);
             c.integer("npts", x.npts, y.npts);
             c.integer("nfac", x.nfac, y.nfac);
             if (c.done()) return;
             if (x.npts > 0 && c.presence("points", x.points, y.points))
                 c.reals("points", &x.points[0][0], &y.points[0][0], int64_t(x.npts) * 3);
             // One normal for each point, so the length is npts here as well.
             if (x.npts > 0 && c.presence("normals", x.normals, y.normals))
                 c.reals("normals", &x.normals[0][0], &y.normals[0][0], int64_t(x.npts) * 3);
             // An if rather than an early return, in contrast to the simpler facetted solid: the
             // face groups further down must be compared even when there are no facets.
             if (x.nfac > 0 && c.presence("facets", x.facets, y.facets))
                 for (int f = 0; f < x.nfac && !c.done(); ++f) {
                     const std::string g = "facets[" + std::to_string(f) + "].";
                     c.integer(g + "ftype", x.facets[f].ftype, y.facets[f].ftype);
                     c.integer(g + "npoly", x.facets[f].npoly, y.facets[f].npoly);
                     c.integer(g + "word3", x.facets[f].word3, y.facets[f].word3);
                     c.integer(g + "word4", x.facets[f].word4, y.facets[f].word4);
                     c.polygons(g + "polys", x.facets[f].polys, y.facets[f].polys, x.facets[f].npoly);
                     c.integer(g + "colour", x.facets[f].colour, y.facets[f].colour);
                 }
             c.integer("nfaces", x.nfaces, y.nfaces);
             if (x.nfaces <= 0 || !c.presence("ffac", x.ffac, y.ffac)) return;
             for (int g = 0; g < x.nfaces && !c.done(); ++g) {
                 const std::string h = "ffac[" + std::to_string(g) + "].";
                 // Two absent groups match and the loop goes on to the next; the pointers may be
                 // followed only below this test.
                 if (!c.presence(h + "group", x.ffac[g], y.ffac[g])) continue;
                 c.integer(h + "value", x.ffac[g]->value, y.ffac[g]->value);
                 c.integer(h + "count", x.ffac[g]->count, y.ffac[g]->count);
                 c.integers(h + "facets", x.ffac[g]->facets, y.ffac[g]->facets, x.ffac[g]->count);
             }
         }},
        {GCO_CSOL,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<csol>(a);
             const auto& y = gco_as<csol>(b);
             c.integer("nops", x.nops, y.nops);
             // Each operation is a row of 3 integers, compared as a single run: 2 operations give
             // 6 values, and ops[4] is the middle value of the second one.
             if (x.nops > 0 && c.presence("ops", x.ops, y.ops))
                 c.integers("ops", &x.ops[0][0], &y.ops[0][0], int64_t(x.nops) * 3);
             // One state for each operation, so it goes by nops and not by nrefs.
             c.integers("op_state", x.op_state, y.op_state, x.nops);
             c.integer("nrefs", x.nrefs, y.nrefs);
             c.integers("refs", x.refs, y.refs, x.nrefs);
         }},
        {GCO_TEXT,
         [](C& c, const void* a, const void* b) {
             c.text_body("", static_cast<const Gco_char_block*>(a), static_cast<const Gco_char_block*>(b));
         }},
        {GCO_DIMENSION,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<gco_dimension>(a);
             const auto& y = gco_as<gco_dimension>(b);
             c.integer("dim_type", x.dim_type, y.dim_type);
             c.integer("sub_type", x.sub_type, y.sub_type);
             // The record carries the appearance without a presence word: a
             // dimension without one is written (and read) as an empty one.
             static const dimension_appearance empty_appearance{};
             // The address of the empty appearance is never null, so the expected side counts as
             // present in every case. The actual dimension must therefore hold an appearance, even
             // where the expected one has none.
             if (c.presence("appearance", &empty_appearance, y.appearance))
                 c.dimension_appearance_record("appearance.", x.appearance ? *x.appearance : empty_appearance,
                                               *y.appearance);
             c.integer("picture_number", x.picture_number, y.picture_number);
             c.integer("nvals", x.nvals, y.nvals);
             c.real("value_factor", x.value_factor, y.value_factor);
             // The values and both tolerance arrays share nvals, which was compared before them.
             c.reals("value", x.value, y.value, x.nvals);
             c.reals("lower_tol_value", x.lower_tol_value, y.lower_tol_value, x.nvals);
             c.reals("upper_tol_value", x.upper_tol_value, y.upper_tol_value, x.nvals);
             // Four texts for each value: 2 values give lists of 8 entries. With no values the
             // five lists are empty, while the free texts below keep their fixed number.
             const int64_t entries = x.nvals > 0 ? 4 * int64_t(x.nvals) : 0;
             c.text_slots("value_text", x.value_text, y.value_text, entries);
             c.text_slots("upper_tol_text", x.upper_tol_text, y.upper_tol_text, entries);
             c.text_slots("lower_tol_text", x.lower_tol_text, y.lower_tol_text, entries);
             c.text_slots("prefix", x.prefix, y.prefix, entries);
             c.text_slots("suffix", x.suffix, y.suffix, entries);
             c.text_slots("text", x.text, y.text, GCO_DIMENSION_FREE_TEXTS);
             c.real("dim_angle", x.dim_angle, y.dim_angle);
             c.real("proj_angle", x.proj_angle, y.proj_angle);
             c.integer("associative", x.associative, y.associative);
             // One lambda for two lists, since dimension lines and extension lines are the same
             // record type.
             auto line = [&c](const std::string& f, const dimension_line* p, const dimension_line* q) { c.dim_line(f, p, q); };
             c.records("dimline", x.ndimline, y.ndimline, x.dimline, y.dimline, line);
             c.records("extline", x.nextline, y.nextline, x.extline, y.extline, line);
             c.records("dimarc", x.ndimarc, y.ndimarc, x.dimarc, y.dimarc,
                       [&c](const std::string& f, const dimension_arc* p, const dimension_arc* q) { c.dim_arc(f, p, q); });
             c.records("datum", x.ndatum, y.ndatum, x.datum, y.datum,
                       [&c](const std::string& f, const dim2_datum* p, const dim2_datum* q) { c.datum(f, p, q); });
         }},
        {GCO_DRAWING,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<gco_drawing>(a);
             const auto& y = gco_as<gco_drawing>(b);
             c.text("name", x.name, y.name);
             c.integer("number", x.number, y.number);
             c.real("units", x.units, y.units);
             c.real("extents.min_extent.x", x.extents.min_extent.x, y.extents.min_extent.x);
             c.real("extents.min_extent.y", x.extents.min_extent.y, y.extents.min_extent.y);
             c.real("extents.max_extent.x", x.extents.max_extent.x, y.extents.max_extent.x);
             c.real("extents.max_extent.y", x.extents.max_extent.y, y.extents.max_extent.y);
             c.real("scale", x.scale, y.scale);
             c.integer("view_count", x.view_count, y.view_count);
             // The identifiers are compared as numbers and in order; the views behind them are
             // slots of their own.
             c.integers("view_ids", x.view_ids, y.view_ids, x.view_count);
             c.integer("layer_mask_count", x.layer_mask_count, y.layer_mask_count);
             // The count is in bits and the mask in 16-bit words, so it is rounded up: 16 bits
             // give (16 + 15) / 16 = 1 word and 17 bits give 2. A count of zero or less gives no
             // words.
             c.mask("layer_mask", x.layer_mask, y.layer_mask, x.layer_mask_count > 0 ? (x.layer_mask_count + 15) / 16 : 0);
             c.integer("entity_mask_count", x.entity_mask_count, y.entity_mask_count);
             c.mask("entity_mask", x.entity_mask, y.entity_mask,
                    x.entity_mask_count > 0 ? (x.entity_mask_count + 15) / 16 : 0);
             c.integer("creation_date", x.creation_date, y.creation_date);
             c.integer("last_modification_date", x.last_modification_date, y.last_modification_date);
         }},
        {GCO_VIEW,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<gco_view>(a);
             const auto& y = gco_as<gco_view>(b);
             c.text("name", x.name, y.name);
             c.integer("number", x.number, y.number);
             c.integer("drawing_id", x.drawing_id, y.drawing_id);
             c.real("extents.min_extent.x", x.extents.min_extent.x, y.extents.min_extent.x);
             c.real("extents.min_extent.y", x.extents.min_extent.y, y.extents.min_extent.y);
             c.real("extents.max_extent.x", x.extents.max_extent.x, y.extents.max_extent.x);
             c.real("extents.max_extent.y", x.extents.max_extent.y, y.extents.max_extent.y);
             c.real("zmin", x.zmin, y.zmin);
             c.real("zmax", x.zmax, y.zmax);
             c.real("scale.x", x.scale.x, y.scale.x);
             c.real("scale.y", x.scale.y, y.scale.y);
             c.real("model_origin.x", x.model_origin.x, y.model_origin.x);
             c.real("model_origin.y", x.model_origin.y, y.model_origin.y);
             // The 3 by 3 matrix is compared as nine consecutive doubles in row order.
             c.reals("model_to_draw", &x.model_to_draw[0][0], &y.model_to_draw[0][0], 9);
             // The layer mask's words follow the magnitude of its count, the entity mask's the count.
             const int64_t layer_bits = x.layer_mask_count < 0 ? -int64_t(x.layer_mask_count) : x.layer_mask_count;
             c.integer("layer_mask_count", x.layer_mask_count, y.layer_mask_count);
             // A layer count of -20 stands for 20 bits here, which is (20 + 15) / 16 = 2 words.
             // The signed counts were compared just above, so -20 against 20 is already a
             // difference.
             c.mask("layer_mask", x.layer_mask, y.layer_mask, layer_bits > 0 ? (layer_bits + 15) / 16 : 0);
             c.integer("entity_mask_count", x.entity_mask_count, y.entity_mask_count);
             c.mask("entity_mask", x.entity_mask, y.entity_mask,
                    x.entity_mask_count > 0 ? (x.entity_mask_count + 15) / 16 : 0);
             c.integer("draw_data", x.draw_data, y.draw_data);
             c.real("draw_angle", x.draw_angle, y.draw_angle);
             c.reals("draw_tr", x.draw_tr, y.draw_tr, 2);
             // The record carries the hidden-line settings without a presence
             // word: a view without them is written with every setting unset.
             static const view_parms unset{-1, -1, -1, -1, 0.0, -1, -1, -1, -1, 0.0, -1, -1, -1};
             if (c.presence("parms", &unset, y.parms)) c.view_parms_record("parms.", x.parms ? *x.parms : unset, *y.parms);
             c.integer("view_type", x.view_type, y.view_type);
             c.integer("parent_view", x.parent_view, y.parent_view);
             c.integer("section_line", x.section_line, y.section_line);
         }},
        {GCO_ESPACE,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<gco_espace>(a);
             const auto& y = gco_as<gco_espace>(b);
             c.text("name", x.name, y.name);
             c.reals("offset", x.offset, y.offset, 3);
             c.reals("scale", x.scale, y.scale, 3);
             c.reals("mapping", &x.mapping[0][0], &y.mapping[0][0], 9);
         }},
        {GCO_DIMENSION2,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<dimension2>(a);
             const auto& y = gco_as<dimension2>(b);
             c.integer("dim_type", x.dim_type, y.dim_type);
             c.integer("sub_type", x.sub_type, y.sub_type);
             // Here the appearance may be missing, and then has to be missing on both sides; no
             // empty record takes its place as it does for the older dimension type.
             c.dim2_appearance_record("appearance.", x.appearance, y.appearance);
             c.integer("picture_number", x.picture_number, y.picture_number);
             c.integer("nvals", x.nvals, y.nvals);
             c.real("value_factor", x.value_factor, y.value_factor);
             c.reals("value", x.value, y.value, x.nvals);
             c.reals("lower_tol_value", x.lower_tol_value, y.lower_tol_value, x.nvals);
             c.reals("upper_tol_value", x.upper_tol_value, y.upper_tol_value, x.nvals);
             // The dual tolerances are carried only with a dual value format.
             if (x.appearance && x.appearance->dual_value) {
                 // The condition looks at the expected side alone. That is enough, because the
                 // comparison of the appearances above has already recorded a dual format that
                 // only one side has.
                 c.reals("dual_lower_tol_value", x.dual_lower_tol_value, y.dual_lower_tol_value, x.nvals);
                 c.reals("dual_upper_tol_value", x.dual_upper_tol_value, y.dual_upper_tol_value, x.nvals);
             }
             // The texts are counted records, unlike the fixed lists of four per value in the
             // other dimension type.
             c.records("text", x.ntext, y.ntext, x.text, y.text,
                       [&c](const std::string& f, const Gco_char_block2* p, const Gco_char_block2* q) { c.dim2_text(f, p, q); });
             c.real("dim_angle", x.dim_angle, y.dim_angle);
             c.real("proj_angle", x.proj_angle, y.proj_angle);
             c.integer("associative", x.associative, y.associative);
             c.records("graphics", x.ngraphics, y.ngraphics, x.graphics, y.graphics,
                       [&c](const std::string& f, const dim2_graphic* p, const dim2_graphic* q) { c.graphic(f, p, q); });
             // The symbols and the graphics refer to each other by numbers, which are compared as
             // stored and not resolved.
             c.records("term_symbols", x.nsymbols, y.nsymbols, x.term_symbols, y.term_symbols,
                       [&c](const std::string& f, const dim2_term_symbol* p, const dim2_term_symbol* q) {
                           c.term_symbol(f, p, q);
                       });
             c.records("datum", x.ndatum, y.ndatum, x.datum, y.datum,
                       [&c](const std::string& f, const dim2_datum* p, const dim2_datum* q) { c.datum(f, p, q); });
         }},
        {GCO_XHATCH,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<gco_xhatch>(a);
             const auto& y = gco_as<gco_xhatch>(b);
             c.integer("type", x.type, y.type);
             c.integer("hatch_type", x.hatch_type, y.hatch_type);
             c.integer("nbnds", x.nbnds, y.nbnds);
             // One number for each boundary. The graphics themselves are in one list with its own
             // count, compared separately below.
             c.integers("nbnd_graphics", x.nbnd_graphics, y.nbnd_graphics, x.nbnds);
             c.records("graphics", x.ngraphics, y.ngraphics, x.graphics, y.graphics,
                       [&c](const std::string& f, const dim2_graphic* p, const dim2_graphic* q) { c.graphic(f, p, q); });
             c.integer("nents", x.nents, y.nents);
             c.integers("ent_list", x.ent_list, y.ent_list, x.nents);
             c.real("angle", x.angle, y.angle);
             c.real("offset", x.offset, y.offset);
             c.real("tolerance", x.tolerance, y.tolerance);
             c.records("lines", x.nlines, y.nlines, x.lines, y.lines,
                       [&c](const std::string& f, const xhatch_line* p, const xhatch_line* q) {
                           // Each line record can be null; the test is made here because records()
                           // hands over the pointers as they are.
                           if (!c.presence(f + "line", p, q)) return;
                           c.real(f + "start.x", p->start.x, q->start.x);
                           c.real(f + "start.y", p->start.y, q->start.y);
                           c.real(f + "end.x", p->end.x, q->end.x);
                           c.real(f + "end.y", p->end.y, q->end.y);
                       });
         }},
        {GCO_CST,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<gco_cst>(a);
             const auto& y = gco_as<gco_cst>(b);
             c.integer("num_points", x.num_points, y.num_points);
             c.integer("inv_dir", x.inv_dir, y.inv_dir);
             // The early return is possible because nothing follows the point blocks in this
             // object.
             if (x.num_points <= 0 || c.done() || !c.presence("cst_pt_blk", x.cst_pt_blk, y.cst_pt_blk)) return;
             for (int k = 0; k < x.num_points && !c.done(); ++k) {
                 const cst_point_block& p = x.cst_pt_blk[k];
                 const cst_point_block& q = y.cst_pt_blk[k];
                 const std::string f = "cst_pt_blk[" + std::to_string(k) + "].";
                 c.integer(f + "constraints", p.constraints, q.constraints);
                 c.integer(f + "pt_lock_con", p.pt_lock_con, q.pt_lock_con);
                 c.reals(f + "cst_pt", p.cst_pt, q.cst_pt, 3);
                 // The number of vectors is not stored but derived from the constraint word. That
                 // word was compared above, so equal words give the same number for both sides;
                 // after a difference, presence() keeps the vectors from being read.
                 const int vectors = cst_vector_count(p.constraints);
                 if (vectors > 0 && c.presence(f + "cst_vec", p.cst_vec, q.cst_vec))
                     for (int v = 0; v < vectors && !c.done(); ++v) {
                         const std::string g = f + "cst_vec[" + std::to_string(v) + "].";
                         c.real(g + "i", p.cst_vec[v].i, q.cst_vec[v].i);
                         c.real(g + "j", p.cst_vec[v].j, q.cst_vec[v].j);
                         c.real(g + "k", p.cst_vec[v].k, q.cst_vec[v].k);
                     }
                 // A pointer to a single double, held only for constraint words that ask for it.
                 // For other words the pointer is not looked at.
                 if (cst_has_curve(p.constraints) && c.presence(f + "cst_crv", p.cst_crv, q.cst_crv))
                     c.real(f + "cst_crv", *p.cst_crv, *q.cst_crv);
             }
         }},
        {GCO_CONSTRAINT,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<gco_constraint>(a);
             const auto& y = gco_as<gco_constraint>(b);
             c.integer("constraint_type", x.constraint_type, y.constraint_type);
             // The entries are compared in order, each with three codes, a point and a value that
             // are compared whatever the constraint type is.
             c.records("geometry", x.ngeometry, y.ngeometry, x.geometry, y.geometry,
                       [&c](const std::string& f, const constraint_geometry* p, const constraint_geometry* q) {
                           if (!c.presence(f + "geometry", p, q)) return;
                           c.integer(f + "entity_id", p->entity_id, q->entity_id);
                           c.integer(f + "geometry_code_1", p->geometry_code_1, q->geometry_code_1);
                           c.integer(f + "geometry_code_2", p->geometry_code_2, q->geometry_code_2);
                           c.integer(f + "geometry_code_3", p->geometry_code_3, q->geometry_code_3);
                           c.reals(f + "geometry_point", p->geometry_point, q->geometry_point, 3);
                           c.real(f + "geometry_value", p->geometry_value, q->geometry_value);
                       });
         }},
        {GCO_SKETCH,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<gco_sketch>(a);
             const auto& y = gco_as<gco_sketch>(b);
             c.reals("sketch_plane", x.sketch_plane, y.sketch_plane, 9);
             c.integer("n_id_list_1", x.n_id_list_1, y.n_id_list_1);
             c.integers("id_list_1", x.id_list_1, y.id_list_1, x.n_id_list_1);
             c.integer("n_id_list_2", x.n_id_list_2, y.n_id_list_2);
             c.integers("id_list_2", x.id_list_2, y.id_list_2, x.n_id_list_2);
             c.integer("n_id_pairs", x.n_id_pairs, y.n_id_pairs);
             // The pairs are held as two arrays of the same length, first members and second
             // members, so pair k is made of entry k of each.
             c.integers("id_pairs_first", x.id_pairs_first, y.id_pairs_first, x.n_id_pairs);
             c.integers("id_pairs_second", x.id_pairs_second, y.id_pairs_second, x.n_id_pairs);
             c.integer("n_id_list_3", x.n_id_list_3, y.n_id_list_3);
             c.integers("id_list_3", x.id_list_3, y.id_list_3, x.n_id_list_3);
         }},
        {GCO_EXPRESSION,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<gco_expression>(a);
             const auto& y = gco_as<gco_expression>(b);
             c.integer("expression_code", x.expression_code, y.expression_code);
             c.text("expression_text", x.expression_text, y.expression_text);
             // Three values are compared in every case; neither the code nor the text changes that
             // number.
             c.reals("expression_values", x.expression_values, y.expression_values, 3);
         }},
        {GCO_VIEW_3D,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<gco_view_3d>(a);
             const auto& y = gco_as<gco_view_3d>(b);
             c.text("name", x.name, y.name);
             c.reals("origin", x.origin, y.origin, 3);
             c.reals("xvec", x.xvec, y.xvec, 3);
             c.reals("yvec", x.yvec, y.yvec, 3);
             c.integer("autofit", x.autofit, y.autofit);
             c.real("scale", x.scale, y.scale);
             // The clipping limits and the perspective distance are compared even when their
             // switches are off, so the file has to carry them regardless.
             c.integer("zclip", x.zclip, y.zclip);
             c.real("zmin", x.zmin, y.zmin);
             c.real("zmax", x.zmax, y.zmax);
             c.integer("perspective", x.perspective, y.perspective);
             c.real("pdist", x.pdist, y.pdist);
             c.real("xmin", x.xmin, y.xmin);
             c.real("xmax", x.xmax, y.xmax);
             c.real("ymin", x.ymin, y.ymin);
             c.real("ymax", x.ymax, y.ymax);
         }},
        {GCO_MATERIAL,
         [](C& c, const void* a, const void* b) {
             const auto& x = gco_as<material>(a);
             const auto& y = gco_as<material>(b);
             c.text("name", x.name, y.name);
             c.text("family", x.family, y.family);
             c.integer("type", x.type, y.type);
             // Shared by the two parameter lists, which have the same record type but separate
             // counts. records() puts the list's name in front, so a message tells analysis from
             // render.
             auto parameter = [&c](const std::string& f, const material_parameter* p, const material_parameter* q) {
                 c.material_parameter_record(f, p, q);
             };
             c.records("analysis", x.num_analysis_parameters, y.num_analysis_parameters, x.analysis, y.analysis,
                       parameter);
             c.records("render", x.num_render_parameters, y.num_render_parameters, x.render, y.render, parameter);
         }},
    };
    return table;
}

// Defined behind the table it searches. The caller has made sure that both objects are present and
// that the entity types agree.
inline void GcoBlockCompare::object(int type, const void* a, const void* b) {
    // Only the local type is changed. The one used for messages and skip entries stays the slot's
    // own, so an entry for the brep type does not apply to an open solid, nor one for a detail to
    // a group.
    if (type == GCO_OPEN_SOLID) type = GCO_BREP;   // the same object
    if (type == GCO_GROUP) type = GCO_DETAIL;      // the same object
    // A psol's layout depends on its sub-type, so it has a switch of its own in place of a table
    // entry.
    if (type == GCO_PSOL) {
        psol_body(gco_as<psol>(a), gco_as<psol>(b));
        return;
    }
    for (const GcoTypeComparison& entry : gco_type_comparisons())
        if (entry.type == type) {
            entry.compare(*this, a, b);
            return;
        }
    // A type without a comparison fails, so a new type in a block cannot pass unseen. A skip entry
    // for "entity" still works, because the caller tests presence under that name first.
    fail("entity", "no comparison for type " + std::to_string(type));
}

// Compares the sub-type, then whether a record is there, then the fields of the record type that
// belongs to the sub-type. Several sub-types share one record type and therefore one case.
inline void GcoBlockCompare::psol_body(const psol& a, const psol& b) {
    integer("subtype", a.subtype, b.subtype);
    // Both records are cast by the expected sub-type, so the comparison must not go on when the
    // sub-types differ.
    if (done()) return;
    // These two sub-types hold the identifier of another entity where the rest hold a pointer to a
    // record. They must be handled before the pointer is read.
    if (a.subtype == PSOL_BREP || a.subtype == PSOL_FSOL) {
        integer("prim.id", a.prim.id, b.prim.id);
        return;
    }
    // Two absent records match and there is nothing more to compare; beyond this line both
    // pointers can be cast.
    if (!presence("prim.record", a.prim.record, b.prim.record)) return;
    const void* ra = a.prim.record;
    const void* rb = b.prim.record;
    switch (a.subtype) {
    case PSOL_SPHERE:
    case PSOL_CYLINDER:
    case PSOL_CONE:
    case PSOL_TORUS: {
        const auto& x = gco_as<prot>(ra);
        const auto& y = gco_as<prot>(rb);
        // The empty prefix gives the feature record's fields names that start with "finfo.", the
        // same for every sub-type that has one. One skip entry with sub-type 0 thus covers all of
        // them.
        feature("", x.finfo, y.finfo);
        reals("point1", x.point1, y.point1, 3);
        reals("point2", x.point2, y.point2, 3);
        // All three values are compared for each of the four shapes, whether or not the shape has
        // a use for them.
        pair("value1", x.value1, y.value1);
        pair("value2", x.value2, y.value2);
        pair("value3", x.value3, y.value3);
        return;
    }
    case PSOL_BOX: {
        const auto& x = gco_as<ppipd>(ra);
        const auto& y = gco_as<ppipd>(rb);
        feature("", x.finfo, y.finfo);
        reals("origin", x.origin, y.origin, 3);
        reals("edge1", x.edge1, y.edge1, 3);
        reals("edge2", x.edge2, y.edge2, 3);
        reals("edge3", x.edge3, y.edge3, 3);
        reals("lengths", x.lengths, y.lengths, 3);
        // The lengths and their expressions are two separate arrays here, not value pairs, so each
        // text is compared by itself. After a difference the remaining calls do nothing.
        for (int k = 0; k < 3; ++k) text("length_exprs", x.length_exprs[k], y.length_exprs[k]);
        pair("value", x.value, y.value);
        return;
    }
    case PSOL_ROTATIONAL_SWEEP: {
        const auto& x = gco_as<prswp>(ra);
        const auto& y = gco_as<prswp>(rb);
        feature("", x.finfo, y.finfo);
        // The contour is an owned record behind a pointer; contour() accepts two absent ones.
        contour("", x.contour, y.contour);
        reals("axis_point", x.axis_point, y.axis_point, 3);
        reals("axis_dir", x.axis_dir, y.axis_dir, 3);
        pair("angle1", x.angle1, y.angle1);
        pair("angle2", x.angle2, y.angle2);
        pair("value3", x.value3, y.value3);
        pair("value4", x.value4, y.value4);
        return;
    }
    case PSOL_PIPE: {
        const auto& x = gco_as<ppipe>(ra);
        const auto& y = gco_as<ppipe>(rb);
        feature("", x.finfo, y.finfo);
        integer("curve_count", x.curve_count, y.curve_count);
        // The curves are identifiers compared in order over curve_count, which was compared before
        // them.
        integers("curves", x.curves, y.curves, x.curve_count);
        pair("radius", x.radius, y.radius);
        pair("inner_radius", x.inner_radius, y.inner_radius);
        real("value3", x.value3, y.value3);
        return;
    }
    case PSOL_LINEAR_SWEEP: {
        const auto& x = gco_as<plswp>(ra);
        const auto& y = gco_as<plswp>(rb);
        feature("", x.finfo, y.finfo);
        contour("", x.contour, y.contour);
        reals("direction", x.direction, y.direction, 3);
        integer("mode", x.mode, y.mode);
        pair("length1", x.length1, y.length1);
        pair("length2", x.length2, y.length2);
        // Each plane is nine doubles in a row, not a plane record, so reals() is used and not
        // plane().
        reals("plane1", x.plane1, y.plane1, 9);
        reals("plane2", x.plane2, y.plane2, 9);
        pair("value3", x.value3, y.value3);
        pair("value4", x.value4, y.value4);
        pair("value5", x.value5, y.value5);
        integer("flag", x.flag, y.flag);
        return;
    }
    case PSOL_PYRAMID: {
        const auto& x = gco_as<pprmd>(ra);
        const auto& y = gco_as<pprmd>(rb);
        feature("", x.finfo, y.finfo);
        integer("curve_count", x.curve_count, y.curve_count);
        integers("curves", x.curves, y.curves, x.curve_count);
        reals("frame", x.frame, y.frame, 9);
        reals("apex", x.apex, y.apex, 3);
        return;
    }
    // The one sub-type in this switch whose record is a plain geometry object. It has no feature
    // record, and its fields are named "plane.a", "plane.org" and so on.
    case PSOL_PLANE: plane("plane.", gco_as<gco_plane>(ra), gco_as<gco_plane>(rb)); return;
    case PSOL_CLOSED_SURFACE:
        // Has just the feature record and one identifier; user features below have the same two
        // fields in a record type of their own.
        feature("", gco_as<pclos>(ra).finfo, gco_as<pclos>(rb).finfo);
        integer("entity", gco_as<pclos>(ra).entity, gco_as<pclos>(rb).entity);
        return;
    case PSOL_USER_FEATURE:
        feature("", gco_as<puser>(ra).finfo, gco_as<puser>(rb).finfo);
        integer("entity", gco_as<puser>(ra).entity, gco_as<puser>(rb).entity);
        return;
    case PSOL_OFFSET: {
        const auto& x = gco_as<pofst>(ra);
        const auto& y = gco_as<pofst>(rb);
        feature("", x.finfo, y.finfo);
        integer("entity", x.entity, y.entity);
        pair("offset1", x.offset1, y.offset1);
        pair("offset2", x.offset2, y.offset2);
        return;
    }
    case PSOL_PROJECTION: {
        const auto& x = gco_as<pproj>(ra);
        const auto& y = gco_as<pproj>(rb);
        feature("", x.finfo, y.finfo);
        integer("entity", x.entity, y.entity);
        reals("direction", x.direction, y.direction, 3);
        reals("plane", x.plane, y.plane, 9);
        return;
    }
    case PSOL_HOLE:
    case PSOL_SLOT: {
        // Holes and slots share this record. It has two groups of values, the second one entry
        // longer than the first: 3 values, then 4.
        const auto& x = gco_as<phole>(ra);
        const auto& y = gco_as<phole>(rb);
        feature("", x.finfo, y.finfo);
        integer("option", x.option, y.option);
        pairs("values", x.values, y.values, 3);
        integer("option2", x.option2, y.option2);
        pairs("values2", x.values2, y.values2, 3);
        // The fourth value gets a name of its own. The skip list ignores indexes, so as values2[3]
        // it could not be left out without the other three; now "values2_last.value" and
        // "values2_last.expr" name it alone.
        pair("values2_last", x.values2[3], y.values2[3]);
        return;
    }
    case PSOL_GROOVE:
    case PSOL_CHAMFER: {
        // Grooves and chamfers share this record. Its third value is compared under a separate
        // name, as in the hole record, so that it can be skipped by itself.
        const auto& x = gco_as<pgrve>(ra);
        const auto& y = gco_as<pgrve>(rb);
        feature("", x.finfo, y.finfo);
        integer("option", x.option, y.option);
        pairs("values", x.values, y.values, 2);
        pair("values_last", x.values[2], y.values[2]);
        return;
    }
    case PSOL_POCKET: {
        const auto& x = gco_as<ppock>(ra);
        const auto& y = gco_as<ppock>(rb);
        feature("", x.finfo, y.finfo);
        integer("option", x.option, y.option);
        pairs("values", x.values, y.values, 6);
        // The seventh value, at index 6, stands apart from the six before it by its name.
        pair("values_last", x.values[6], y.values[6]);
        return;
    }
    case PSOL_BOSS: {
        const auto& x = gco_as<pboss>(ra);
        const auto& y = gco_as<pboss>(rb);
        feature("", x.finfo, y.finfo);
        // Three values in all, as for a groove, but with no option field in front.
        pairs("values", x.values, y.values, 2);
        pair("values_last", x.values[2], y.values[2]);
        return;
    }
    case PSOL_PAD: {
        const auto& x = gco_as<ppad>(ra);
        const auto& y = gco_as<ppad>(rb);
        feature("", x.finfo, y.finfo);
        integer("option", x.option, y.option);
        pairs("values", x.values, y.values, 4);
        // The fifth value, at index 4; the four before it share the name "values".
        pair("values_last", x.values[4], y.values[4]);
        return;
    }
    case PSOL_FILLET:
        feature("", gco_as<pfill>(ra).finfo, gco_as<pfill>(rb).finfo);
        // A single value pair behind the feature record, so its names are "fillet_radius.value"
        // and "fillet_radius.expr".
        pair("fillet_radius", gco_as<pfill>(ra).fillet_radius, gco_as<pfill>(rb).fillet_radius);
        return;
    case PSOL_DRAFT:
        feature("", gco_as<pdrft>(ra).finfo, gco_as<pdrft>(rb).finfo);
        pair("value", gco_as<pdrft>(ra).value, gco_as<pdrft>(rb).value);
        return;
    case PSOL_SHELL: {
        const auto& x = gco_as<pshll>(ra);
        const auto& y = gco_as<pshll>(rb);
        feature("", x.finfo, y.finfo);
        pair("offset1", x.offset1, y.offset1);
        pair("offset2", x.offset2, y.offset2);
        integer("nthick", x.nthick, y.nthick);
        // A list of pointers to thickness records, each of which has its own feature record, named
        // "thick.finfo" for the skip list and apart from the shell's own "finfo". Two absent
        // entries match.
        if (x.nthick > 0 && presence("thick", x.thick, y.thick))
            for (int k = 0; k < x.nthick && !done(); ++k)
                thickness("thick[" + std::to_string(k) + "].", x.thick[k], y.thick[k]);
        return;
    }
    case PSOL_GUIDED_SWEEP: {
        const auto& x = gco_as<pswgd>(ra);
        const auto& y = gco_as<pswgd>(rb);
        feature("", x.finfo, y.finfo);
        contour("", x.contour, y.contour);
        // All three values of this record are compared under the one name "values"; none is set
        // apart.
        pairs("values", x.values, y.values, 3);
        integer("curve_count", x.curve_count, y.curve_count);
        integers("curves", x.curves, y.curves, x.curve_count);
        integer("guide1", x.guide1, y.guide1);
        integer("guide2", x.guide2, y.guide2);
        return;
    }
    case PSOL_INSTANCE: {
        const auto& x = gco_as<pinst>(ra);
        const auto& y = gco_as<pinst>(rb);
        feature("", x.finfo, y.finfo);
        integer("option", x.option, y.option);
        // Three whole numbers with their expressions. int_pair() compares them exactly, in the
        // text form as well.
        for (int k = 0; k < 3; ++k) int_pair("ivalues[" + std::to_string(k) + "]", x.ivalues[k], y.ivalues[k]);
        pairs("values", x.values, y.values, 3);
        // The fourth of the values, named apart from the first three so that a skip entry can
        // single it out.
        pair("values_last", x.values[3], y.values[3]);
        return;
    }
    case PSOL_TRANSFORMATION: {
        const auto& x = gco_as<ptransf>(ra);
        const auto& y = gco_as<ptransf>(rb);
        feature("", x.finfo, y.finfo);
        integer("option", x.option, y.option);
        int_pair("ivalue", x.ivalue, y.ivalue);
        pair("value", x.value, y.value);
        // Twelve doubles as one run, the same length as the transform of a ditto.
        reals("matrix", x.matrix, y.matrix, 12);
        return;
    }
    case PSOL_VARIABLE_FILLET: {
        const auto& x = gco_as<pvfll>(ra);
        const auto& y = gco_as<pvfll>(rb);
        feature("", x.finfo, y.finfo);
        // Five integers of fixed number, compared before the edges. The edge list has its own
        // count, which fillet_edges() compares.
        integers("ints", x.ints, y.ints, 5);
        real("value", x.value, y.value);
        fillet_edges("", x, y);
        return;
    }
    // The same method as for the thicknesses of a shell. It is given pointers because it makes its
    // own presence test, which the shell's list needs; here both are known to be present.
    case PSOL_THICKNESS: thickness("", static_cast<const pthck*>(ra), static_cast<const pthck*>(rb)); return;
    // As for unknown entity types, a sub-type without a case is reported as a difference, so a new
    // one cannot pass without being compared.
    default: fail("subtype", "no comparison for psol sub-type " + std::to_string(a.subtype));
    }
}

#endif
