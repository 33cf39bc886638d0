// The two links of an edge's (u,v) curve kept as 16-bit halves.
#include <gtest/gtest.h>

#include "catia4/brep/face_entities.h"
#include "gco/objects/pcurve.h"

namespace {

// Expected halves satisfy value = high * 65536 + low, so 70000 splits into 1 and 4464.
struct LinkCase {
    int32_t value;
    uint16_t low;
    uint16_t high;
};

TEST(EdgeLinks, HalvesAndValueRoundTrip) {
    // 65535 and 65536 sit on either side of the carry into the high half; 2147483647 is the
    // largest int32_t.
    const LinkCase cases[] = {{70000, 4464, 1}, {65535, 65535, 0}, {65536, 0, 1}, {0, 0, 0}, {2147483647, 65535, 32767}};
    for (const LinkCase& c : cases) {
        gco_pcurve p{};
        edge_set_links(&p, 1, c.value);
        edge_set_links(&p, 2, c.value);
        EXPECT_EQ(p.link1_low, c.low) << c.value;
        EXPECT_EQ(p.link1_high, c.high) << c.value;
        EXPECT_EQ(p.link2_low, c.low) << c.value;
        EXPECT_EQ(p.link2_high, c.high) << c.value;
        // No case holds -7, so an output left unwritten fails the comparison.
        int32_t a = -7, b = -7;
        edge_get_links(&p, &a, &b);
        EXPECT_EQ(a, c.value);
        EXPECT_EQ(b, c.value);
    }
}

TEST(EdgeLinks, LinksAreIndependentAndOtherSelectorsIgnored) {
    gco_pcurve p{};
    edge_set_links(&p, 1, 70000);
    edge_set_links(&p, 2, 12);
    edge_set_links(&p, 3, 99);
    // A negative value leaves the link as it was: 70000 is still read back below.
    edge_set_links(&p, 1, -5);
    edge_set_links(nullptr, 1, 5);
    int32_t a = 0, b = 0;
    edge_get_links(&p, &a, &b);
    EXPECT_EQ(a, 70000);
    EXPECT_EQ(b, 12);
    // Both outputs are nonzero here, so the zeros show that a null curve still writes them.
    edge_get_links(nullptr, &a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
}

}  // namespace
