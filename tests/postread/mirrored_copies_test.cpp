// Mirrored and scaled detail copies: instances that mirror or scale get a
// renamed copy of their detail carrying the factor, their placements become
// rigid, and details nobody places any more are removed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "gco/well_known_attributes.h"
#include "postread/mirrored_copies.h"
#include "support/postread_test_support.h"

namespace {

class MirroredCopiesTest : public PostReadTest {
protected:
    void SetUp() override {
        PostReadTest::SetUp();
        run_options.errors = 1;
        run_options.info = 1;
        run_options.debug = 1;
        unsetenv("KW_NO_ADJUST_PMI_ATTRS");
    }
};

struct AssemblyBlock : TestBlock {
    int32_t point(double x, double y, double z) { return add(GCO_POINT, create_point(100, x, y, z), 'g'); }
    int32_t detail_of(std::vector<int32_t> members, const char* tag) {
        const int32_t id =
            add(GCO_DETAIL, create_detail(2700, static_cast<int>(members.size()), members.data()), 'g');
        if (tag) set_tag_attribute(slots(), id, tag);
        return id;
    }
    // A ditto with matrix diag(a, b, c), scale s and translation t.
    int32_t ditto_of(int32_t detail_id, double s, double a = 1, double b = 1, double c = 1, char usage = 'n',
                     double tx = 0) {
        const double transform[12] = {a, 0, 0, 0, b, 0, 0, 0, c, tx, 0, 0};
        return add(GCO_DITTO, create_ditto(2710, detail_id, s, transform), usage);
    }
    ditto* placement(int32_t id) { return static_cast<ditto*>(slots()[id].entity); }
    const detail* members(int32_t id) { return static_cast<const detail*>(slots()[id].entity); }
    const gco_point* point_at(int32_t id) { return static_cast<const gco_point*>(slots()[id].entity); }
    std::string tag(int32_t id) {
        char* text = get_text_attribute(slots(), id);
        std::string result = text ? text : "(none)";
        std::free(text);
        return result;
    }
    double detail_scale(int32_t id) {
        int index = 0;
        if (find_attribute_by_key(slots(), id, ATTR_KEY_DETAIL_SCALE, &index) != 0) return -1;
        return slots()[id].attributes->attributes[index].values[0].d;
    }
    bool live(int32_t id) { return id >= 0 && id < count() && slots()[id].he_id >= 0 && slots()[id].header; }
    // Every live ditto places a live detail and every live detail holds live members.
    bool consistent() {
        for (int32_t id = 0; id < count(); ++id) {
            if (!live(id)) continue;
            const int type = slots()[id].header->entity_type;
            if (type == GCO_DITTO && !live(placement(id)->detail_id)) return false;
            if (type == GCO_DETAIL)
                for (int i = 0; i < members(id)->num_ents; ++i)
                    if (!live(members(id)->members[i])) return false;
        }
        return true;
    }
};

TEST_F(MirroredCopiesTest, RigidInstancesLeaveTheBlockUnchanged) {
    AssemblyBlock b;
    const int32_t bolt = b.detail_of({b.point(1, 2, 3)}, "BOLT");
    b.ditto_of(bolt, 1.0);
    b.ditto_of(bolt, 1.0, -1, -1, 1);   // a half turn: rigid
    const int32_t before = b.count();
    EXPECT_EQ(split_scaled_mirrored_details(&b.block), 0);
    EXPECT_EQ(b.count(), before);
}

TEST_F(MirroredCopiesTest, ScaledInstanceGetsAScaledCopyAndTheSourceGoes) {
    AssemblyBlock b;
    const int32_t p = b.point(1, 2, 3);
    const int32_t bolt = b.detail_of({p}, "BOLT");
    const int32_t a = b.ditto_of(bolt, 2.0, 1, 1, 1, 'n', 5);
    ASSERT_EQ(split_scaled_mirrored_details(&b.block), 0);
    const int32_t copy = b.placement(a)->detail_id;
    ASSERT_NE(copy, bolt);
    EXPECT_EQ(b.slots()[copy].header->entity_type, GCO_DETAIL);
    EXPECT_EQ(b.slots()[copy].header->usage, 'g');
    EXPECT_EQ(b.tag(copy), "BOLT");
    EXPECT_DOUBLE_EQ(b.detail_scale(copy), 2.0);
    EXPECT_EQ(b.placement(a)->scale, 1.0);
    EXPECT_EQ(b.placement(a)->transform[0], 1.0);
    EXPECT_EQ(b.placement(a)->transform[9], 5.0);   // a standalone ditto's translation is kept
    ASSERT_EQ(b.members(copy)->num_ents, 1);
    const gco_point* q = b.point_at(b.members(copy)->members[0]);
    EXPECT_DOUBLE_EQ(q->x, 2);
    EXPECT_DOUBLE_EQ(q->y, 4);
    EXPECT_DOUBLE_EQ(q->z, 6);
    EXPECT_EQ(b.slots()[bolt].he_id, -1);   // the orphan is deleted
    EXPECT_EQ(b.slots()[bolt].entity, nullptr);
    EXPECT_NE(written().find("Orphan detail " + std::to_string(bolt) + " removed"), std::string::npos);
    EXPECT_TRUE(b.consistent());
}

TEST_F(MirroredCopiesTest, SecondScaleIsNamedAfterItsFactor) {
    struct Case {
        double second;
        const char* name;
    };
    const Case cases[] = {{3.0, "BOLT-scale3."}, {0.5, "BOLT-scale0.5"}, {2.5, "BOLT-scale2.5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssemblyBlock b;
        const int32_t bolt = b.detail_of({b.point(1, 0, 0)}, "BOLT");
        const int32_t a1 = b.ditto_of(bolt, 2.0);
        const int32_t a2 = b.ditto_of(bolt, c.second);
        ASSERT_EQ(split_scaled_mirrored_details(&b.block), 0);
        const int32_t c1 = b.placement(a1)->detail_id;
        const int32_t c2 = b.placement(a2)->detail_id;
        EXPECT_NE(c1, c2);
        EXPECT_EQ(b.tag(c1), "BOLT");
        EXPECT_EQ(b.tag(c2), c.name);
        EXPECT_DOUBLE_EQ(b.detail_scale(c1), 2.0);
        EXPECT_DOUBLE_EQ(b.detail_scale(c2), 2.0);   // inherited from the source at the first copy
        EXPECT_DOUBLE_EQ(b.point_at(b.members(c2)->members[0])->x, c.second);
        EXPECT_EQ(b.slots()[bolt].he_id, -1);
        EXPECT_TRUE(b.consistent());
    }
}

TEST_F(MirroredCopiesTest, MirroringInstanceGetsAMirroredCopyAndARotation) {
    AssemblyBlock b;
    const int32_t bolt = b.detail_of({b.point(1, 2, 3)}, "BOLT");
    const int32_t a = b.ditto_of(bolt, 1.0, -1, 1, 1);
    ASSERT_EQ(split_scaled_mirrored_details(&b.block), 0);
    const int32_t copy = b.placement(a)->detail_id;
    EXPECT_EQ(b.tag(copy), "BOLT-mirrored");
    EXPECT_DOUBLE_EQ(b.detail_scale(copy), 1.0);
    const double* m = b.placement(a)->transform;
    EXPECT_EQ(m[0], 1.0);
    EXPECT_EQ(m[4], -1.0);
    EXPECT_EQ(m[8], -1.0);
    const gco_point* q = b.point_at(b.members(copy)->members[0]);
    EXPECT_DOUBLE_EQ(q->x, -1);
    EXPECT_DOUBLE_EQ(q->y, -2);
    EXPECT_DOUBLE_EQ(q->z, -3);
    // Placed through the rigid instance the copy lands where the mirror put the source.
    EXPECT_DOUBLE_EQ(q->x * m[0], -1);
    EXPECT_DOUBLE_EQ(q->y * m[4], 2);
    EXPECT_DOUBLE_EQ(q->z * m[8], 3);
}

TEST_F(MirroredCopiesTest, EqualFactorsShareOneCopy) {
    AssemblyBlock b;
    const int32_t bolt = b.detail_of({b.point(1, 0, 0)}, "BOLT");
    const int32_t a1 = b.ditto_of(bolt, 2.0);
    const int32_t a2 = b.ditto_of(bolt, 2.0);
    ASSERT_EQ(split_scaled_mirrored_details(&b.block), 0);
    EXPECT_EQ(b.placement(a1)->detail_id, b.placement(a2)->detail_id);
    EXPECT_EQ(b.placement(a2)->scale, 1.0);
    EXPECT_NE(written().find("Match previous new detail"), std::string::npos);
    EXPECT_EQ(b.slots()[bolt].he_id, -1);
    EXPECT_TRUE(b.consistent());
}

TEST_F(MirroredCopiesTest, SharedSourceStaysForItsRigidUser) {
    AssemblyBlock b;
    const int32_t bolt = b.detail_of({b.point(1, 0, 0)}, "BOLT");
    b.ditto_of(bolt, 1.0);
    const int32_t scaled = b.ditto_of(bolt, 2.0);
    ASSERT_EQ(split_scaled_mirrored_details(&b.block), 0);
    EXPECT_NE(b.placement(scaled)->detail_id, bolt);
    EXPECT_TRUE(b.live(bolt));
    EXPECT_TRUE(b.consistent());
}

TEST_F(MirroredCopiesTest, MirrorInsideAMirroredCopyIsRigidOnItsPath) {
    AssemblyBlock b;
    const int32_t inner = b.detail_of({b.point(1, 0, 0)}, "INNER");
    const int32_t inner_ditto = b.ditto_of(inner, 1.0, -1, 1, 1, 'g', 4);
    const int32_t outer = b.detail_of({inner_ditto}, "OUTER");
    const int32_t a = b.ditto_of(outer, 1.0, -1, 1, 1);
    ASSERT_EQ(split_scaled_mirrored_details(&b.block), 0);
    const int32_t copy = b.placement(a)->detail_id;
    EXPECT_EQ(b.tag(copy), "OUTER-mirrored");
    ASSERT_EQ(b.members(copy)->num_ents, 1);
    const int32_t duplicate = b.members(copy)->members[0];
    ASSERT_NE(duplicate, inner_ditto);
    EXPECT_EQ(b.placement(duplicate)->detail_id, inner);   // the path factor is +1: no copy
    EXPECT_EQ(b.placement(duplicate)->transform[0], 1.0);
    EXPECT_EQ(b.placement(duplicate)->transform[4], -1.0);
    EXPECT_EQ(b.placement(duplicate)->transform[9], -4.0);   // moved with the mirrored parent
    EXPECT_NE(written().find("Multi use => det"), std::string::npos);
    EXPECT_TRUE(b.live(inner));
    EXPECT_FALSE(b.live(outer));
    EXPECT_FALSE(b.live(inner_ditto));
    EXPECT_TRUE(b.consistent());
}

TEST_F(MirroredCopiesTest, DetailPlacingItselfEndsTheWalk) {
    AssemblyBlock b;
    const int32_t p = b.point(1, 0, 0);
    const int32_t loop = b.detail_of({p}, "LOOP");
    const int32_t self = b.ditto_of(loop, 2.0, 1, 1, 1, 'g');
    detail* object = static_cast<detail*>(b.slots()[loop].entity);
    object->members = static_cast<int32_t*>(std::realloc(object->members, 2 * sizeof(int32_t)));
    object->members[1] = self;
    object->num_ents = 2;
    b.ditto_of(loop, 2.0);
    EXPECT_EQ(split_scaled_mirrored_details(&b.block), 0);
    EXPECT_NE(written().find("that holds it - not followed"), std::string::npos);
    EXPECT_TRUE(b.consistent());
}

TEST_F(MirroredCopiesTest, ZeroAndNonFiniteScalesAreReportedAndLeftAlone) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double s : {0.0, nan, inf, -inf}) {
        SCOPED_TRACE(s);
        AssemblyBlock b;
        const int32_t bolt = b.detail_of({b.point(1, 0, 0)}, "BOLT");
        const int32_t bad = b.ditto_of(bolt, s);
        b.ditto_of(bolt, 2.0);   // something to do, so the pass runs
        EXPECT_EQ(split_scaled_mirrored_details(&b.block), 0);
        EXPECT_EQ(b.placement(bad)->detail_id, bolt);
        EXPECT_TRUE(b.live(bolt));
        EXPECT_NE(written().find("Ditto " + std::to_string(bad) + " has a placement with zero or non-finite scale"),
                  std::string::npos);
        EXPECT_TRUE(b.consistent());
    }
}

TEST_F(MirroredCopiesTest, DittoOfAMissingDetailIsReported) {
    AssemblyBlock b;
    b.detail_of({b.point(1, 0, 0)}, "BOLT");
    const int32_t stray = b.ditto_of(999, 2.0);
    EXPECT_EQ(split_scaled_mirrored_details(&b.block), 0);
    EXPECT_EQ(b.placement(stray)->detail_id, 999);
    EXPECT_NE(written().find("places 999 that is not a detail"), std::string::npos);
}

}  // namespace
