// Dimension line component parameters of V4 annotations: the chained
// overrun's selector (none, the text extent, the stored value) and its
// refusal on other types before anything is read, the secondary component,
// the leader's two segments, the line style and second overrun, types
// outside the tables, and items outside their sections.
#include <gtest/gtest.h>

#include <cmath>

#include "catia4/annotations/annotations_test_support.h"
#include "catia4/annotations/dim_line_params.h"

namespace {

using LineParamsTest = AnnotationTest;

// A distance with 8 doubles, 40 floats, 10 shorts and 60 bytes, all zero.
CatiaAnnotation params_distance(int type = 1) {
    CatiaAnnotation a;
    a.type = type;
    a.doubles.assign(8, 0.0);
    a.floats.assign(40, 0.0);
    a.shorts.assign(10, 0);
    a.param_bytes.assign(60, 0);
    a.values.resize(1);
    return a;
}

TEST_P(LineParamsTest, ChainedOverrunOnlyForDistanceAndAngle) {
    DimLineContext c;   // no record at all: any read would fail otherwise
    c.L.H = 1;
    c.type = 2;
    int calls = 0;
    c.text_extent = [&](double*, double*, double*, double*) { return ++calls, 0; };
    dim_line_params out;
    EXPECT_EQ(dim_line_params_from(c, 0, 0, &out), -4);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(out.chain_flag, 1);
}

TEST_P(LineParamsTest, ChainedOverrunSelector) {
    // ISO, type 1, counts 0 but H: stage 1 reads B[45] (b1), B[48] (m), B[46]
    // (b2), F[30]; stage 4 F[5] (second overrun), F[32] (thickness), H[7].
    CatiaAnnotation a = params_distance();
    a.param_bytes[45] = 1;
    a.param_bytes[46] = 1;
    a.floats[30] = 3.0;
    a.floats[5] = 1.5;
    a.floats[32] = 0.35;
    a.shorts[7] = 4;
    CatiaAnnotation m2 = a, m3 = a, m4 = a;
    m2.param_bytes[48] = 2;
    m3.param_bytes[48] = 3;
    m4.param_bytes[48] = 4;
    open_annotations({m2, m3, m4});
    auto run = [&](size_t k, dim_line_params* out) {
        DimLineContext c;
        EXPECT_TRUE(c.p.load(address(k)));
        c.L.H = 1;
        c.type = 1;
        c.text_extent = [](double* W, double* Ht, double* lambda, double* theta) {
            *W = 8.0;
            *Ht = 2.0;
            *lambda = 0.3;
            *theta = 1.0;   // replaced by the line angle (b2 = 1)
            return 0;
        };
        return dim_line_params_from(c, 0, 0, out);
    };
    dim_line_params out;
    ASSERT_EQ(run(0, &out), 0);
    EXPECT_EQ(out.overrun1, 0.0);
    ASSERT_EQ(run(1, &out), 0);
    EXPECT_NEAR(out.overrun1, -8.0, 1e-12);
    ASSERT_EQ(run(2, &out), 0);
    EXPECT_NEAR(out.overrun1, -3.0, 1e-6);
    EXPECT_NEAR(out.overrun2, 1.5, 1e-6);
    EXPECT_NEAR(out.thickness, 0.35, 1e-6);
    EXPECT_EQ(out.colour, 4);
    EXPECT_EQ(out.texture, 1);
}

TEST_P(LineParamsTest, LineStyleOfAPlainDistance) {
    // ISO, no counts: second overrun F[5], thickness F[27], colour H[5].
    CatiaAnnotation a = params_distance();
    a.floats[5] = 2.5;
    a.floats[27] = 0.7;
    a.shorts[5] = 9;
    CatiaAnnotation angle = a;
    angle.type = 3;          // thickness one float earlier: F[26]
    angle.floats[26] = 0.5;
    open_annotations({a, angle});
    dim_line_params out;
    ASSERT_EQ(read_dim_line_params(address(0), 0, 0, &out), 0);
    EXPECT_NEAR(out.overrun2, 2.5, 1e-6);
    EXPECT_NEAR(out.thickness, 0.7, 1e-6);
    EXPECT_EQ(out.colour, 9);
    EXPECT_EQ(out.overrun1, 0.0);
    EXPECT_EQ(out.orient2, 0);
    ASSERT_EQ(read_dim_line_params(address(1), 0, 0, &out), 0);
    EXPECT_NEAR(out.thickness, 0.5, 1e-6);
}

TEST_P(LineParamsTest, SecondaryComponent) {
    // ISO type 1, stage 2: t 16, v 25, w 9, p 16, angle D[3].
    CatiaAnnotation a = params_distance();
    a.floats[9] = 2.0;
    a.param_bytes[25] = 1;
    a.floats[16] = 6.0;
    a.doubles[3] = 0.5;
    a.doubles[1] = -10.0;
    a.param_bytes[16] = 3;
    CatiaAnnotation flat = a;
    flat.param_bytes[16] = 1;
    open_annotations({a, flat});
    dim_line_params out;
    ASSERT_EQ(read_dim_line_params(address(0), 1, 0, &out), 0);
    EXPECT_NEAR(out.overrun1, 2.0, 1e-6);
    EXPECT_NEAR(out.length1, 6.0, 1e-6);
    EXPECT_EQ(out.orient2, 1);
    EXPECT_NEAR(out.angle2, -0.5, 1e-12);   // negated: D[1] < 0
    ASSERT_EQ(read_dim_line_params(address(1), 1, 0, &out), 0);
    EXPECT_EQ(out.orient2, 2);
    EXPECT_NEAR(out.angle2, 0.5, 1e-12);
}

TEST_P(LineParamsTest, TwoLeaderSegments) {
    // ISO type 1, stage 3: t 29, v 44, w 27, p 29, angles D[6], D[7]; the
    // second-segment code two bytes after t.
    CatiaAnnotation a = params_distance();
    a.param_bytes[44] = 1;
    a.floats[29] = 4.0;
    a.floats[27] = 7.0;
    a.doubles[6] = 0.25;
    a.doubles[7] = 0.75;
    a.param_bytes[29] = 2;
    a.param_bytes[31] = 3;
    open_annotations({a});
    dim_line_params out;
    ASSERT_EQ(read_dim_line_params(address(0), 0, 2, &out), 0);
    EXPECT_NEAR(out.length1, 4.0, 1e-6);
    EXPECT_NEAR(out.length2, 7.0, 1e-6);
    EXPECT_NEAR(out.angle1, 0.25, 1e-12);
    EXPECT_EQ(out.orient2, 1);
    EXPECT_NEAR(out.angle2, 3.141592654 / 2, 1e-12);
    // One segment: its length from F[27].
    ASSERT_EQ(read_dim_line_params(address(0), 0, 1, &out), 0);
    EXPECT_NEAR(out.length1, 7.0, 1e-6);
    EXPECT_EQ(out.orient2, 0);
}

TEST_P(LineParamsTest, RefusedTypesAndItems) {
    CatiaAnnotation text = params_distance(9);
    CatiaAnnotation short_floats = params_distance();
    short_floats.floats.assign(10, 0.0);   // the thickness F[27] lies past them
    CatiaAnnotation none = params_distance();
    none.has161 = false;
    open_annotations({text, short_floats, none});
    dim_line_params out;
    EXPECT_LT(read_dim_line_params(address(0), 0, 0, &out), 0);
    EXPECT_EQ(read_dim_line_params(address(1), 0, 0, &out), KW_ANNOT_BAD_INDEX);
    EXPECT_EQ(read_dim_line_params(address(2), 0, 0, &out), -2);
}

KW_ANNOTATION_FORMS(LineParamsTest);

}  // namespace
