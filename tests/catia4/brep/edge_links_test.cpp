// Links of a face edge's (u,v) curve: the two 16-bit halves at their limits,
// both links independent, the links kept by a copy, and the calls that change
// nothing.
#include "catia4/brep/edge_links.h"

#include <gtest/gtest.h>

#include "gco/objects/pcurve.h"
#include "geometry/curve_test_support.h"

TEST(EdgeLinks, HalvesAtTheirLimits) {
    gco_pcurve* c = curve_test::nurbs(1, {0, 0, 0, 1, 1, 0, 0, 1}, {0, 1});
    struct Case {
        int32_t value;
        uint16_t low;
        int16_t high;
    };
    const Case cases[] = {{70000, 4464, 1}, {65535, 65535, 0}, {65536, 0, 1}, {0, 0, 0}, {2147483647, 65535, 32767}};
    for (const Case& k : cases) {
        edge_set_links(c, 1, k.value);
        edge_set_links(c, 2, 7);
        EXPECT_EQ(c->link1_low, k.low) << k.value;
        EXPECT_EQ(c->link1_high, k.high) << k.value;
        int32_t a = -1, b = -1;
        edge_get_links(c, &a, &b);
        EXPECT_EQ(a, k.value);
        EXPECT_EQ(b, 7);
    }
    edge_set_links(c, 2, 70000);
    gco_pcurve* copy = copy_pcurve(&c);
    int32_t a = -1, b = -1;
    edge_get_links(copy, &a, &b);
    EXPECT_EQ(b, 70000);
    // Another link number, a negative id or no curve change nothing.
    edge_set_links(c, 3, 5);
    edge_set_links(c, 2, -5);
    edge_set_links(nullptr, 1, 5);
    edge_get_links(c, &a, &b);
    EXPECT_EQ(b, 70000);
    edge_get_links(nullptr, &a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    free_pcurve(&c);
    free_pcurve(&copy);
}
