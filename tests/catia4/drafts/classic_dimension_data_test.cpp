// Classic dimension data routines: kinds and counts, standard and
// precision, the kind routines, parents, values and tolerances at their
// area starts, the record taken from a draw symbol's buffer, and records
// shorter than their counts refused with error 1994.
#include <gtest/gtest.h>

#include <cmath>

#include "catia4/drafts/drafts_test_support.h"
#include "catia4/drafts/drawing_routines.h"
#include "catia4/model/data_records.h"

namespace {

// The tests change shared state (the symbol context and run_options), so TearDown puts both back
// before the base class runs its own; otherwise a leftover buffer or pt_assoc = 1 would carry over
// into the next test.
class ClassicDimensions : public DraftsFormTest {
protected:
    void TearDown() override {
        clear_dra_context();
        reset_run_options(run_options);
        DraftsFormTest::TearDown();
    }
    // Relative plus absolute slack, so that expected values near zero still get some room:
    // tol(25.5) is 2.65e-5, tol(0.5) is 1.5e-6.
    double tol(double v) const { return std::fabs(v) * 1e-6 + 1e-6; }
};

// The outputs start at -7, a value no test expects, so an output that cirdig leaves unwritten
// shows up as -7 instead of passing for a valid 0.
struct Kind {
    int32_t ityp = -7, nbval = -7, nbtxt = -7, nbpar = -7, nbwit = -7, iwitns = -7, ier = -7;
    int32_t itolm[2] = {-7, -7};
};

// An error does not stop the helper: it comes back in ier beside whatever the other outputs hold.
// Tests check ier first, but some also read ityp after an error, since subtype 32 gives ier 5064
// and still ityp 2.
Kind kind_of(int32_t jdim) {
    Kind k;
    cirdig(0, jdim, &k.ityp, &k.nbval, &k.nbtxt, &k.nbpar, &k.nbwit, &k.iwitns, k.itolm, &k.ier);
    return k;
}

// The index i counts from 1. A result of -999 means that cirdiv wrote no value; the reason is then
// in ier, which the caller has to check for itself.
double value_of(int32_t jdim, int32_t i, int32_t* ier) {
    double v = -999;
    cirdiv(0, jdim, i, &v, ier);
    return v;
}

CatiaClassicDimension distance16() {
    CatiaClassicDimension d;
    d.subtype = 16;
    d.texts = 1;
    d.x = 30;
    d.y = 40;
    d.angle = 0.5;
    d.at20 = 0.25;
    d.values = {25.5};
    d.tolerances = {{0.5, -0.25}};
    // The two hex digits are separate settings: the low one (1) comes back as itolm[0] and the
    // high one (2) as itolm[1].
    d.tolerance_mode = 0x21;
    // The low digit gives the number of decimals. The high digit is filled here to show that it
    // does not disturb the reading.
    d.decimals = 0xF2;
    return d;
}

TEST_P(ClassicDimensions, DistanceOfSubtypeSixteen) {
    CatiaClassicDimension d = distance16();
    int V = 0, T = 0;
    catia_classic_dimension_areas(d, &V, &T);
    EXPECT_EQ(V, 10 + 2 * 1 + 2 * 1);   // G = 10 without reading the groups
    // The dimension is written for view 2 and the model opened with the same number; the next test
    // opens such a record with 3 and gets ier 14.
    open_model({catia_classic_dimension(d, form(), 2)}, {}, 2);
    const Kind k = kind_of(entity(0));
    ASSERT_EQ(k.ier, 0);
    EXPECT_EQ(k.ityp, 1);
    EXPECT_EQ(k.nbval, 1);
    EXPECT_EQ(k.nbtxt, 1);
    EXPECT_EQ(k.nbpar, 0);
    EXPECT_EQ(k.nbwit, 0);
    EXPECT_EQ(k.iwitns, 1);
    EXPECT_EQ(k.itolm[0], 1);
    EXPECT_EQ(k.itolm[1], 2);
    int32_t ier = -1;
    EXPECT_NEAR(value_of(entity(0), 1, &ier), 25.5, tol(25.5));
    EXPECT_EQ(ier, 0);
    double lower = 9, upper = 9;
    // The output order is lower, upper, while the fixture stores the pair as upper, lower: {0.5,
    // -0.25} must come back as upper 0.5 and lower -0.25.
    cirdit(0, entity(0), 1, &lower, &upper, &ier);
    ASSERT_EQ(ier, 0);
    EXPECT_NEAR(upper, 0.5, tol(0.5));
    EXPECT_NEAR(lower, -0.25, tol(0.25));

    double dimpt[2] = {0, 0}, dim_angle = 0, proj_angle = 0;
    cirddl(0, entity(0), dimpt, &dim_angle, &proj_angle, &ier);
    ASSERT_EQ(ier, 0);
    EXPECT_NEAR(dimpt[0], 30, tol(30));
    EXPECT_NEAR(dimpt[1], 40, tol(40));
    EXPECT_NEAR(dim_angle, 0.5 * 180 / kPiValue, 1e-4);
    // Angles are stored in radians and returned in degrees. The projection angle adds a right
    // angle and at20 to the dimension's own: 28.65 + 90 + 14.32 = 132.97.
    EXPECT_NEAR(proj_angle, dim_angle + 90 + 0.25 * 180 / kPiValue, 1e-4);
}

TEST_P(ClassicDimensions, OtherViewAndNotADrawingElement) {
    open_model({catia_classic_dimension(distance16(), form(), 2), catia_point(1, 2, 3)}, {}, 3);
    EXPECT_EQ(kind_of(entity(0)).ier, 14);
    EXPECT_EQ(kind_of(entity(1)).ier, -1);
    int32_t ier = 0;
    dim_view_check(0, entity(0), &ier);
    EXPECT_EQ(ier, 14);
    // Changing the current view is enough to make the same record acceptable; the model is not
    // opened again.
    set_current_view(2);
    dim_view_check(0, entity(0), &ier);
    EXPECT_EQ(ier, 0);
}

TEST_P(ClassicDimensions, DistanceGroupsPlaceTheValues) {
    CatiaClassicDimension d;
    d.subtype = 17;
    d.texts = 2;
    d.groups = {2, 1};   // group count v + 1 = 3 reached after two groups
    d.values = {10, 20};
    d.tolerances = {{0.5, -0.5}, {1, -2}};
    d.tolerance_mode = 1;
    CatiaClassicDimension half = d;
    // Both records hold the same values but a different number of group words before them.
    // Stopping one group early or late would shift the start of the value area, and values 1 and 2
    // would no longer read 10 and 20.
    half.marker = 201;   // group count v / 2 + 1 = 2: one group
    half.groups = {2};
    open_model({catia_classic_dimension(d, form()), catia_classic_dimension(half, form())});
    for (size_t e = 0; e < 2; ++e) {
        const Kind k = kind_of(entity(e));
        ASSERT_EQ(k.ier, 0);
        EXPECT_EQ(k.iwitns, 2);
        EXPECT_EQ(k.nbwit, 3);
        int32_t ier = -1;
        EXPECT_NEAR(value_of(entity(e), 1, &ier), 10, tol(10)) << e;
        EXPECT_NEAR(value_of(entity(e), 2, &ier), 20, tol(20)) << e;
        double lower = 0, upper = 0;
        cirdit(0, entity(e), 2, &lower, &upper, &ier);
        EXPECT_EQ(ier, 0);
        EXPECT_NEAR(upper, 1, tol(1)) << e;
        EXPECT_NEAR(lower, -2, tol(2)) << e;
        // Value nbval + 1: 5996.
        value_of(entity(e), 3, &ier);
        EXPECT_EQ(ier, 5996);
        cirdit(0, entity(e), 3, &lower, &upper, &ier);
        EXPECT_EQ(ier, 5996);
        // Indices count from 1, so 0 is refused with the same code as an index past the end.
        value_of(entity(e), 0, &ier);
        EXPECT_EQ(ier, 5996);
    }
}

TEST_P(ClassicDimensions, AngleWitnessesAndDegrees) {
    CatiaClassicDimension a;
    a.subtype = 65;
    a.values = {kPiValue / 4};
    a.tolerances = {{0.5, -0.5}};
    a.tolerance_mode = 3;
    a.witness_count = 2;
    a.at32 = 0.0;
    a.dimrad = 12;
    a.decimals = 1;
    a.angle_decimals = 2;
    CatiaClassicDimension witnessed = a;
    // The two records differ in at32 alone. With at32 zero cirdig reports no witness lines
    // although witness_count is 2; with 1.5 it reports both.
    witnessed.at32 = 1.5;
    open_model({catia_classic_dimension(a, form()), catia_classic_dimension(witnessed, form())});
    Kind k = kind_of(entity(0));
    ASSERT_EQ(k.ier, 0);
    EXPECT_EQ(k.ityp, 4);
    EXPECT_EQ(k.iwitns, 2);
    EXPECT_EQ(k.nbwit, 0);
    EXPECT_EQ(k.itolm[0], 3);
    EXPECT_EQ(kind_of(entity(1)).nbwit, 2);
    int32_t ier = -1;
    EXPECT_NEAR(value_of(entity(0), 1, &ier), 45.0, 1e-4);
    double lower = 0, upper = 0;
    cirdit(0, entity(0), 1, &lower, &upper, &ier);
    EXPECT_NEAR(upper, 0.5, tol(0.5));   // tolerances stay as stored
    double dimpt[2], dim_angle = 0, dimrad = 0;
    cirdan(0, entity(0), dimpt, &dim_angle, &dimrad, &ier);
    EXPECT_EQ(ier, 0);
    EXPECT_NEAR(dimrad, 12, tol(12));
    int32_t istand = -1, ifram = -1, itprec = -1, unit[2] = {-1, -1};
    double preci[2] = {-1, -1};
    cirdis(0, entity(0), &istand, &ifram, preci, &itprec, unit, &ier);
    ASSERT_EQ(ier, 0);
    EXPECT_EQ(itprec, 1);
    // The precision follows angle_decimals (2), not decimals (1). The expected number is 0.1 * 0.1
    // in double arithmetic, which is not the literal 0.01, and the comparison is exact.
    EXPECT_EQ(preci[0], 0.010000000000000002);
}

TEST_P(ClassicDimensions, RadiusWithShiftedValues) {
    CatiaClassicDimension r;
    r.subtype = 83;
    r.texts = 1;
    r.marker = 201;
    r.x = 5;
    r.y = 6;
    r.angle = kPiValue / 2;
    r.at20 = 7.5;
    r.at32 = kPiValue / 2;
    r.xlen2 = 3.25;
    r.values = {42};
    r.tolerances = {{0.25, -0.125}};
    r.tolerance_mode = 0x10;
    int V = 0, T = 0;
    catia_classic_dimension_areas(r, &V, &T);
    EXPECT_EQ(V, 16 + 2 + 2);
    EXPECT_EQ(T, 18 + 2 + 2);
    CatiaClassicDimension plain = r;
    // Apart from the subtype the records are equal, so differences in what cirdrd returns come
    // from the subtype: 83 gives ityprd 3 and 81 gives 1.
    plain.subtype = 81;
    open_model({catia_classic_dimension(r, form()), catia_classic_dimension(plain, form())});
    const Kind k = kind_of(entity(0));
    ASSERT_EQ(k.ier, 0);
    EXPECT_EQ(k.ityp, 5);
    EXPECT_EQ(k.iwitns, 1);
    EXPECT_EQ(k.itolm[1], 1);
    int32_t ier = -1;
    EXPECT_NEAR(value_of(entity(0), 1, &ier), 42, tol(42));
    EXPECT_NEAR(value_of(entity(1), 1, &ier), 42, tol(42));
    double lower = 0, upper = 0;
    cirdit(0, entity(0), 1, &lower, &upper, &ier);
    EXPECT_NEAR(lower, -0.125, tol(0.125));
    EXPECT_NEAR(upper, 0.25, tol(0.25));
    int32_t ityprd = -1, icir = -1;
    double dimpt[2] = {0, 0}, dim_angle = 0, xlen1 = 0, xlen2 = 0, ang2 = 0;
    cirdrd(0, entity(0), &ityprd, &icir, dimpt, &dim_angle, &xlen1, &xlen2, &ang2, &ier);
    ASSERT_EQ(ier, 0);
    EXPECT_EQ(ityprd, 3);
    EXPECT_EQ(icir, 1);
    EXPECT_NEAR(dim_angle, 90, 1e-3);
    EXPECT_NEAR(xlen1, 7.5, tol(7.5));
    EXPECT_NEAR(xlen2, 3.25, tol(3.25));
    // The stored at32 is a quarter turn, yet ang2 is 180, so the result is more than a conversion
    // of at32 to degrees.
    EXPECT_NEAR(ang2, 180, 1e-3);
    // xlen2 and ang2 still hold 3.25 and 180 from the call before, so the zeros expected below
    // prove that cirdrd clears them for subtype 81.
    cirdrd(0, entity(1), &ityprd, &icir, dimpt, &dim_angle, &xlen1, &xlen2, &ang2, &ier);
    ASSERT_EQ(ier, 0);
    EXPECT_EQ(ityprd, 1);
    EXPECT_EQ(xlen2, 0.0);
    EXPECT_EQ(ang2, 0.0);
}

TEST_P(ClassicDimensions, KindsThatAreNotRead) {
    std::vector<CatiaWriterEntity> entities;
    // Subtypes 32, 50 and 112 belong to known kinds (2, 3 and 7); 20 belongs to none. The first is
    // refused with 5064, the last with 5063, and the kind is reported even when the dimension is
    // refused.
    for (int subtype : {32, 50, 112, 20}) {
        CatiaClassicDimension d = distance16();
        d.subtype = subtype;
        entities.push_back(catia_classic_dimension(d, form()));
    }
    open_model(entities);
    EXPECT_EQ(kind_of(entity(0)).ier, 5064);
    EXPECT_EQ(kind_of(entity(0)).ityp, 2);
    EXPECT_EQ(kind_of(entity(1)).ityp, 3);
    EXPECT_EQ(kind_of(entity(2)).ityp, 7);
    LogCapture log;
    const Kind unknown = kind_of(entity(3));
    EXPECT_EQ(unknown.ier, 5063);
    EXPECT_EQ(unknown.ityp, 0);
    EXPECT_NE(log.text().find("Dimension " + std::to_string(entity(3)) + " has unknown secondary type of 20"),
              std::string::npos)
        << log.text();
    int32_t ier = 0;
    value_of(entity(3), 1, &ier);
    EXPECT_EQ(ier, 5063);
    int32_t ityprd, icir;
    double dimpt[2], a, b, c, e;
    // Asking the radius routine about a dimension of another kind is refused with 5996, the same
    // code as a bad value index.
    cirdrd(0, entity(0), &ityprd, &icir, dimpt, &a, &b, &c, &e, &ier);
    EXPECT_EQ(ier, 5996);
}

TEST_P(ClassicDimensions, StandardAndPrecision) {
    std::vector<CatiaWriterEntity> entities;
    for (int n = 0; n <= 3; ++n) {
        CatiaClassicDimension d = distance16();
        // The high digit 5 must not matter: preci[0] has to be 10 to the power -n for n from 0 to
        // 3, built up by multiplying 0.1, hence the uneven last digits in the expected table.
        d.decimals = 0x50 | n;
        d.standard = n == 2 ? 3 : 0;
        entities.push_back(catia_classic_dimension(d, form()));
    }
    entities.push_back(catia_draw_text(CatiaDrawText{}, form()));
    open_model(entities);
    const double expected[] = {1.0, 0.1, 0.010000000000000002, 0.0010000000000000002};
    for (int n = 0; n <= 3; ++n) {
        int32_t istand = -1, ifram = -1, itprec = -1, unit[2] = {-1, -1}, ier = -1;
        double preci[2] = {-1, -1};
        cirdis(0, entity(n), &istand, &ifram, preci, &itprec, unit, &ier);
        ASSERT_EQ(ier, 0);
        EXPECT_EQ(preci[0], expected[n]) << n;
        EXPECT_EQ(preci[1], 0.0);
        EXPECT_EQ(istand, n == 2 ? 1 : 0);
        EXPECT_EQ(ifram, 0);
        EXPECT_EQ(itprec, 0);
        EXPECT_EQ(unit[0], 0);
        EXPECT_EQ(unit[1], 0);
    }
    // With pt_assoc set, the same record reports both units as 1 instead of 0. The preset -1 tells
    // a written output from an untouched one.
    run_options.pt_assoc = 1;
    int32_t istand, ifram, itprec, unit[2] = {-1, -1}, ier = -1;
    double preci[2];
    cirdis(0, entity(0), &istand, &ifram, preci, &itprec, unit, &ier);
    EXPECT_EQ(unit[0], 1);
    EXPECT_EQ(unit[1], 1);
    cirdis(0, entity(4), &istand, &ifram, preci, &itprec, unit, &ier);
    EXPECT_EQ(ier, -11);
}

TEST_P(ClassicDimensions, ParentsThroughTheirRelatedRecords) {
    CatiaClassicDimension d = distance16();
    // Parents and link targets are positions in the list given to open_model, so the order a, b,
    // c, dimension matters. Parent 1 is a itself; parent 2 names b, whose related record leads on
    // to c, and c is what cirdie returns.
    d.parents = {0, 1};
    CatiaWriterEntity a = catia_draw_point(1, 1);
    CatiaWriterEntity b = catia_draw_point(2, 2);
    CatiaWriterLink related;
    related.word = 10;
    related.target = 2;
    related.key = 122;
    b.links.push_back(related);
    CatiaWriterEntity c = catia_draw_point(3, 3);
    open_model({a, b, c, catia_classic_dimension(d, form())});
    EXPECT_EQ(kind_of(entity(3)).nbpar, 2);
    int32_t jpar = -1, ier = -1;
    cirdie(0, entity(3), 1, &jpar, &ier);
    ASSERT_EQ(ier, 0);
    EXPECT_EQ(jpar, entity(0));
    cirdie(0, entity(3), 2, &jpar, &ier);
    ASSERT_EQ(ier, 0);
    EXPECT_EQ(jpar, entity(2));
    cirdie(0, entity(3), 3, &jpar, &ier);
    EXPECT_EQ(ier, 5066);
    cirdie(0, entity(3), 0, &jpar, &ier);
    EXPECT_EQ(ier, 5066);
}

TEST_P(ClassicDimensions, RecordsShorterThanTheirCountsAreRefused) {
    CatiaClassicDimension values = distance16();
    values.values_override = 40;   // 40 values claimed, one stored
    values.truncate = 64;
    CatiaClassicDimension head = distance16();
    head.truncate = 16;            // ends before the angle fields
    CatiaClassicDimension groups;
    groups.subtype = 18;
    groups.values = {1, 2, 3};
    groups.truncate = 40;          // ends before the group words
    open_model({catia_classic_dimension(values, form()), catia_classic_dimension(head, form()),
                catia_classic_dimension(groups, form())});
    int32_t ier = -1;
    LogCapture log;
    // Index 30 lies within the 40 values claimed, so it passes the count check and must be stopped
    // by the length of the record: 1994, not 5996.
    value_of(entity(0), 30, &ier);
    EXPECT_EQ(ier, 1994);
    double lower = 5, upper = 5;
    cirdit(0, entity(0), 30, &lower, &upper, &ier);
    EXPECT_EQ(ier, 1994);
    // A refused read leaves the caller's numbers as they were.
    EXPECT_EQ(lower, 5);
    EXPECT_EQ(upper, 5);
    EXPECT_EQ(kind_of(entity(1)).ier, 1994);
    double dimpt[2], dim_angle, proj_angle;
    cirddl(0, entity(1), dimpt, &dim_angle, &proj_angle, &ier);
    EXPECT_EQ(ier, 1994);
    value_of(entity(2), 1, &ier);
    EXPECT_EQ(ier, 1994);
    EXPECT_NE(log.text().find("lies past its data"), std::string::npos) << log.text();
}

TEST_P(ClassicDimensions, ToleranceModeZeroLeavesTheOutputs) {
    CatiaClassicDimension d = distance16();
    d.tolerance_mode = 0;
    open_model({catia_classic_dimension(d, form())});
    // With mode 0 cirdit succeeds without writing, so a caller has to set both numbers beforehand
    // and cannot take ier 0 as a sign that they were filled.
    double lower = 5, upper = 6;
    int32_t ier = -1;
    cirdit(0, entity(0), 1, &lower, &upper, &ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(lower, 5);
    EXPECT_EQ(upper, 6);
}

TEST_P(ClassicDimensions, RecordFromTheContextBuffer) {
    CatiaClassicDimension own = distance16();
    CatiaClassicDimension stored = distance16();
    stored.values = {99};
    open_model({catia_classic_dimension(own, form())});
    const CatiaWriterEntity e = catia_classic_dimension(stored, form());
    // The reference points into e, which therefore has to stay alive while the buffer is in use.
    const std::vector<unsigned char>& buffer = e.subrecords[0].items[0].bytes;
    // The length is given twice, in 8-byte words and in bytes. While the context names this
    // entity, its record comes from the buffer (value 99) and not from the model (25.5).
    set_dra_context(91, entity(0), static_cast<int32_t>(buffer.size() / 8), buffer.data(),
                    static_cast<int64_t>(buffer.size()));
    int32_t ier = -1;
    EXPECT_NEAR(value_of(entity(0), 1, &ier), 99, tol(99));
    EXPECT_EQ(dim_data_length(entity_data_offset(entity(0))), static_cast<int32_t>(buffer.size() / 8));
    // Claiming 1000 words over the same short buffer must be refused, because the byte size is
    // checked as well as the word count.
    set_dra_context(91, entity(0), 1000, buffer.data(), static_cast<int64_t>(buffer.size()));
    value_of(entity(0), 1, &ier);
    EXPECT_EQ(ier, 1994);
    clear_dra_context();
    EXPECT_NEAR(value_of(entity(0), 1, &ier), 25.5, tol(25.5));
}

KW_DRAFTS_FORMS(ClassicDimensions);

}  // namespace
