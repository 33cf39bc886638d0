/*
 * Checks how designs, details, groups and dittos are created, copied, printed and freed, first
 * through their own functions and at the end through the slot dispatchers. Creation is driven by a
 * numeric code that decides which arguments are used, and the copy tests build on objects made
 * that way. Failure paths run inside stderr_of and compare the whole captured text with
 * gco_report, so an extra or missing report fails the test as well as a wrong one. Dumps are read
 * through ProgressCapture instead. Objects are owned by the test and released through a pointer to
 * the holder.
 */
#include "gco/objects/assembly_objects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_error.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "gco/well_known_attributes.h"

namespace {

// Turns the counted array into a vector that can be compared by value. A null object, a null array
// and a count of zero or less all give an empty vector; without the count check, a num_ents of -4
// would form a range whose end lies before its start.
std::vector<int32_t> members_of(const detail* object) {
    if (!object || !object->members || object->num_ents <= 0) return {};
    return std::vector<int32_t>(object->members, object->members + object->num_ents);
}

}  // namespace

// ===================================================================== design

TEST(CreateDesign, CodesEmptyDefaultAndFull) {
    // Code 0 ignores the other arguments: the name, kind 6, dates 5 and 6 and units 25.4 are
    // passed in, yet the object comes back with a null name and zeros.
    design* empty = create_design(0, "ignored", 6, 5, 6, 25.4);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->type, GCO_DESIGN);
    EXPECT_EQ(empty->name, nullptr);
    EXPECT_EQ(empty->design_kind, 0);
    EXPECT_EQ(empty->creation_date, 0);
    EXPECT_EQ(empty->units, 0.0);
    free_design(&empty);
    EXPECT_EQ(empty, nullptr);

    // The clock is read on both sides of the call, so the creation date is checked against a range
    // and the test still passes if the second changes during the call.
    const int32_t before = static_cast<int32_t>(std::time(nullptr));
    design* defaults = create_design(-1);
    const int32_t after = static_cast<int32_t>(std::time(nullptr));
    ASSERT_NE(defaults, nullptr);
    EXPECT_STREQ(defaults->name, "GCODESIGN");
    EXPECT_EQ(defaults->design_kind, 0);
    EXPECT_GE(defaults->creation_date, before);
    EXPECT_LE(defaults->creation_date, after);
    EXPECT_EQ(defaults->last_modification_date, defaults->creation_date);
    EXPECT_EQ(defaults->units, 1.0);
    free_design(&defaults);

    const char name[] = "PART_1";
    design* full = create_design(900, name, 6, 1000, 2000, 25.4);
    ASSERT_NE(full, nullptr);
    EXPECT_STREQ(full->name, "PART_1");
    // The pointers must differ because the design keeps its own copy of the text rather than
    // pointing at the caller's array.
    EXPECT_NE(full->name, name);
    EXPECT_EQ(full->design_kind, 6);
    EXPECT_EQ(full->creation_date, 1000);
    EXPECT_EQ(full->last_modification_date, 2000);
    EXPECT_EQ(full->units, 25.4);
    free_design(&full);

    // An unknown code is reported but still yields an object of the right type with no name, which
    // the caller has to free. This differs from running out of memory, where the result is null.
    design* bad = nullptr;
    EXPECT_EQ(stderr_of([&] { bad = create_design(901, "X", 1, 2, 3, 4.0); }),
              gco_report(2, "create_design", bad_create));
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->type, GCO_DESIGN);
    EXPECT_EQ(bad->name, nullptr);
    free_design(&bad);
}

// Both codes need two allocations, one for the object and one for the name; code -1 also
// allocates, for its default name. Failing at index 0 or at index 1 must give the same single
// report and a null result.
TEST(CreateDesign, NoMemoryForObjectOrName) {
    for (int code : {-1, 900}) {
        for (int fail_at = 0; fail_at < 2; ++fail_at) {
            SCOPED_TRACE(std::to_string(code) + " at " + std::to_string(fail_at));
            AllocationFailure failure(fail_at);
            // Starting from a non-null dummy value means the null check below can pass only if the
            // call really returned null.
            design* object = reinterpret_cast<design*>(1);
            EXPECT_EQ(stderr_of([&] { object = create_design(code, "N", 0, 0, 0, 1.0); }),
                      gco_report(6, "create_design", no_memory));
            EXPECT_EQ(object, nullptr);
        }
    }
}

TEST(CopyDesign, NamedDesignIsCopiedWhole) {
    design* source = create_design(900, "MODEL", 6, 10, 20, 304.8);
    design* copy = copy_design(&source);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->name, source->name);
    // The source is freed before the copy is read, so a copy that shared the name's storage would
    // be left with a dangling pointer here.
    free_design(&source);
    EXPECT_STREQ(copy->name, "MODEL");
    EXPECT_EQ(copy->design_kind, 6);
    EXPECT_EQ(copy->creation_date, 10);
    EXPECT_EQ(copy->last_modification_date, 20);
    EXPECT_EQ(copy->units, 304.8);
    free_design(&copy);
}

// The name decides whether a design counts as filled. With a null name the copy is an empty
// design, so kind 6, dates 10 and 20 and units 25.4 are not carried over, although the source
// holds them.
TEST(CopyDesign, DesignWithoutNameGivesEmptyDesign) {
    design* source = create_design(900, nullptr, 6, 10, 20, 25.4);
    design* copy = copy_design(&source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, nullptr);
    EXPECT_EQ(copy->design_kind, 0);
    EXPECT_EQ(copy->creation_date, 0);
    EXPECT_EQ(copy->last_modification_date, 0);
    EXPECT_EQ(copy->units, 0.0);
    free_design(&source);
    free_design(&copy);
}

TEST(CopyDesign, EmptyHoldersAreReported) {
    design* none = nullptr;
    design* copy = reinterpret_cast<design*>(1);
    EXPECT_EQ(stderr_of([&] { copy = copy_design(&none); }), gco_report(1, "copy_design", bad_object));
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(stderr_of([&] { copy = copy_design(nullptr); }), gco_report(1, "copy_design", bad_object));
    EXPECT_EQ(stderr_of([&] { free_design(&none); }), gco_report(1, "free_design", bad_object));
    EXPECT_EQ(stderr_of([&] { free_design(nullptr); }), gco_report(1, "free_design", bad_object));

    // No memory for the copy: the copy's own report and then copy_design's.
    design* source = create_design(900, "M", 0, 0, 0, 1.0);
    {
        // The source is created before this scope and freed after it, so the simulated failure
        // hits only the allocation made for the copy.
        AllocationFailure failure(0);
        EXPECT_EQ(stderr_of([&] { copy = copy_design(&source); }),
                  gco_report(6, "create_design", no_memory) + gco_report(1, "copy_design", bad_object));
        EXPECT_EQ(copy, nullptr);
    }
    free_design(&source);
}

// The result is -1 for a design with a name, and 0 for one without a name or for an empty holder.
// For a null argument only the silence is checked, not the returned value.
TEST(DesignNullStructure, NameDecides) {
    design* named = create_design(-1);
    design* unnamed = create_design(0);
    design* none = nullptr;
    EXPECT_EQ(check_null_structure(GCO_DESIGN, &named), -1);
    EXPECT_EQ(check_null_structure(GCO_DESIGN, &unnamed), 0);
    EXPECT_EQ(check_null_structure(GCO_DESIGN, &none), 0);
    EXPECT_EQ(stderr_of([&] { check_null_structure(GCO_DESIGN, nullptr); }), "");
    free_design(&named);
    free_design(&unnamed);
}

// ============================================================ detail, group

TEST(CreateDetail, CodesGiveDetailsAndGroups) {
    const int32_t ids[3] = {4, 9, 2};
    struct Case {
        int code;
        int count;
        int type;
        int num_ents;
        std::vector<int32_t> members;
        bool report;
    };
    // Codes 0 and -1 give an empty detail and 2 and -2 an empty group, whatever the count. Codes
    // 2700 and 2701 take count members, so 2701 with count 2 keeps {4, 9} out of {4, 9, 2}. A
    // negative count is stored as given, without an array. Codes 1 and 2702 are reported and fall
    // back to an empty detail.
    const std::vector<Case> cases = {
        {0, 3, GCO_DETAIL, 0, {}, false},     {-1, 3, GCO_DETAIL, 0, {}, false},
        {2, 3, GCO_GROUP, 0, {}, false},      {-2, 3, GCO_GROUP, 0, {}, false},
        {2700, 3, GCO_DETAIL, 3, {4, 9, 2}, false}, {2701, 2, GCO_GROUP, 2, {4, 9}, false},
        {2700, 0, GCO_DETAIL, 0, {}, false},  {2700, -4, GCO_DETAIL, -4, {}, false},
        {1, 3, GCO_DETAIL, 0, {}, true},      {2702, 3, GCO_DETAIL, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " count " + std::to_string(c.count));
        detail* object = nullptr;
        EXPECT_EQ(stderr_of([&] { object = create_detail(c.code, c.count, ids); }),
                  c.report ? gco_report(2, "create_detail", bad_create) : "");
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->type, c.type);
        EXPECT_EQ(object->num_ents, c.num_ents);
        EXPECT_EQ(object->members != nullptr, !c.members.empty());
        EXPECT_EQ(members_of(object), c.members);
        // The object must hold its own array, never the caller's; for the empty cases the pointer
        // is null, so this holds there too.
        EXPECT_NE(object->members, ids);
        free_detail(&object);
        EXPECT_EQ(object, nullptr);
    }
}

TEST(CreateDetail, CountWithoutMembersOrMemory) {
    detail* object = reinterpret_cast<detail*>(1);
    // A positive count needs an array, so nothing is built here. With a count of zero or less a
    // null array is accepted, as the dump test does with -1.
    EXPECT_EQ(stderr_of([&] { object = create_detail(2700, 2, nullptr); }),
              gco_report(7, "create_detail", null_pointer));
    EXPECT_EQ(object, nullptr);

    const int32_t ids[2] = {1, 2};
    for (int fail_at = 0; fail_at < 2; ++fail_at) {
        AllocationFailure failure(fail_at);
        EXPECT_EQ(stderr_of([&] { object = create_detail(2701, 2, ids); }),
                  gco_report(6, "create_detail", no_memory));
        EXPECT_EQ(object, nullptr);
    }
}

// copy_detail always produces type GCO_DETAIL, even from a group; code that must keep the group
// type uses copy_gco_group.
TEST(CopyDetail, GroupBecomesDetail) {
    const int32_t ids[3] = {1, 2, 3};
    detail* group = create_detail(2701, 3, ids);
    detail* copy = copy_detail(&group);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type, GCO_DETAIL);
    EXPECT_EQ(members_of(copy), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_NE(copy->members, group->members);
    free_detail(&group);
    EXPECT_EQ(copy->members[2], 3);
    free_detail(&copy);

    detail* none = nullptr;
    EXPECT_EQ(stderr_of([&] { copy = copy_detail(&none); }), gco_report(1, "copy_detail", bad_object));
    EXPECT_EQ(copy, nullptr);

    detail* broken = create_detail(0);
    broken->num_ents = 2;   // a count without its member array
    // Two reports are expected, in call order: create_detail rejects the missing array first, then
    // copy_detail reports that it got no object.
    EXPECT_EQ(stderr_of([&] { copy = copy_detail(&broken); }),
              gco_report(7, "create_detail", null_pointer) + gco_report(1, "copy_detail", bad_object));
    EXPECT_EQ(copy, nullptr);
    free_detail(&broken);
}

// The copy goes into the slot at the given index, here 1, and the member count is recorded in that
// slot's attribute list as NUM_ALLOC.
TEST(CopyGcoGroup, KeepsGroupAndSetsNumAlloc) {
    gco_data slots[2] = {};
    const int32_t ids[4] = {5, 6, 7, 8};
    detail* group = create_detail(2701, 4, ids);
    EXPECT_EQ(copy_gco_group(slots, 1, &group), 0);
    auto copy = static_cast<detail*>(slots[1].entity);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type, GCO_GROUP);
    EXPECT_EQ(members_of(copy), (std::vector<int32_t>{5, 6, 7, 8}));
    int32_t count = 0;
    EXPECT_EQ(get_num_alloc_attribute(slots, 1, &count), 0);
    EXPECT_EQ(count, 4);

    // A second copy over a slot whose list already has NUM_ALLOC updates it.
    group->num_ents = 2;
    // free_detail clears only the holder it is given, so the slot would still point at freed
    // memory; it is reset by hand. The attribute list stays in place so that the next call finds
    // the existing NUM_ALLOC.
    free_detail(&copy);
    slots[1].entity = nullptr;
    EXPECT_EQ(copy_gco_group(slots, 1, &group), 0);
    EXPECT_EQ(get_num_alloc_attribute(slots, 1, &count), 0);
    EXPECT_EQ(count, 2);
    // The count went from 4 to 2 while the list still has one attribute, which shows that the
    // value was replaced and not added a second time.
    EXPECT_EQ(slots[1].attributes->num_attributes, 1);

    detail* none = nullptr;
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(copy_gco_group(slots, 0, &none), -1); }),
              gco_report(1, "copy_gco_group", bad_object));
    EXPECT_EQ(copy_gco_group(nullptr, 0, &group), -1);
    EXPECT_EQ(copy_gco_group(slots, -1, &group), -1);
    // The failed calls must leave slot 0 untouched.
    EXPECT_EQ(slots[0].entity, nullptr);

    // The local holder was cleared by the earlier free, so the second copy has to be fetched from
    // the slot again.
    copy = static_cast<detail*>(slots[1].entity);
    free_detail(&copy);
    free_attributes(&slots[1].attributes);
    free_detail(&group);
}

// Freeing an empty detail or ditto holder is silent, unlike free_design, which reports a bad
// object for the same input.
TEST(FreeDetailAndDitto, EmptyHoldersAreQuiet) {
    detail* d = nullptr;
    ditto* t = nullptr;
    EXPECT_EQ(stderr_of([&] {
                  free_detail(&d);
                  free_detail(nullptr);
                  free_ditto(&t);
                  free_ditto(nullptr);
              }),
              "");
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(t, nullptr);
}

TEST(PrintDetail, DumpLines) {
    const int32_t ids[2] = {12, 3};
    detail* object = create_detail(2700, 2, ids);
    detail* empty = create_detail(2700, -1, nullptr);
    ProgressCapture log;
    print_detail(object);
    print_detail(empty);
    print_detail(nullptr);
    // The negative count is printed as it is and followed only by a line break, since there are no
    // members to list. The null call adds nothing to the log.
    EXPECT_EQ(log.text(),
              "----------- GCO DETAIL OBJECT STRUCTURE -----------\n"
              "Info: num_ents 2\n"
              "\nInfo: 12 \nInfo: 3 \n"
              "----------- GCO DETAIL OBJECT STRUCTURE -----------\n"
              "Info: num_ents -1\n"
              "\n");
    free_detail(&object);
    free_detail(&empty);
}

// ====================================================================== ditto

TEST(CreateDitto, DefaultsAndFullCode) {
    // Twelve values read in threes: the ones at indexes 0, 4 and 8 form the unit matrix, and the
    // last three are zero.
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (int code : {0, -1}) {
        // Codes 0 and -1 ignore the detail id 7 and the scale 2.0, and also accept a null
        // placement, because the identity is filled in.
        ditto* object = create_ditto(code, 7, 2.0, nullptr);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->type, GCO_DITTO);
        EXPECT_EQ(object->detail_id, 0);
        EXPECT_EQ(object->scale, 0.0);
        EXPECT_EQ(std::memcmp(object->transform, identity, sizeof identity), 0);
        free_ditto(&object);
        EXPECT_EQ(object, nullptr);
    }
    double placement[12];
    // The values run from 0 to 5.5 in steps of 0.5 and are all different, so a dropped or swapped
    // element shows up in the comparison.
    for (int i = 0; i < 12; ++i) placement[i] = i * 0.5;
    ditto* object = create_ditto(2710, 4, 2.5, placement);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->detail_id, 4);
    EXPECT_EQ(object->scale, 2.5);
    EXPECT_EQ(std::memcmp(object->transform, placement, sizeof placement), 0);

    ditto* copy = copy_ditto(&object);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, object);
    EXPECT_EQ(std::memcmp(copy, object, sizeof(ditto)), 0);
    free_ditto(&object);
    free_ditto(&copy);

    ditto* bad = nullptr;
    EXPECT_EQ(stderr_of([&] { bad = create_ditto(2711, 4, 2.5, placement); }),
              gco_report(2, "create_ditto", bad_create));
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->type, GCO_DITTO);
    free_ditto(&bad);
    // Code 2710 does read the placement, so a null one gives a report and no object.
    EXPECT_EQ(stderr_of([&] { bad = create_ditto(2710, 4, 2.5, nullptr); }),
              gco_report(7, "create_ditto", null_pointer));
    EXPECT_EQ(bad, nullptr);
    {
        AllocationFailure failure(0);
        EXPECT_EQ(stderr_of([&] { bad = create_ditto(0); }), gco_report(6, "create_ditto", no_memory));
        EXPECT_EQ(bad, nullptr);
    }
    ditto* none = nullptr;
    EXPECT_EQ(stderr_of([&] { bad = copy_ditto(&none); }), gco_report(1, "copy_ditto", bad_object));
    EXPECT_EQ(bad, nullptr);
}

TEST(PrintDitto, DumpLines) {
    // The dump prints the array in rows of three: index 4 appears as 0.5 in the middle of the
    // second row, and indexes 9 to 11 make up the last row, 10, -2.25, 0.
    const double placement[12] = {1, 0, 0, 0, 0.5, 0, 0, 0, 1, 10, -2.25, 0};
    ditto* object = create_ditto(2710, 6, 1.5, placement);
    ProgressCapture log;
    print_ditto(object);
    print_ditto(nullptr);
    EXPECT_EQ(log.text(),
              "----------- GCO DITTO OBJECT STRUCTURE -----------\n"
              "Info: Detail id 6\n"
              "Info: Scale 1.5\n"
              "Info: 1, 0, 0\n"
              "Info: 0, 0.5, 0\n"
              "Info: 0, 0, 1\n"
              "Info: 10, -2.25, 0\n");
    free_ditto(&object);
}

// ================================================================ dispatchers

TEST(AssemblyDispatch, CopyPrintAndFreeBySlot) {
    const int32_t ids[2] = {1, 2};
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    gco_data source[4] = {};
    // The target slots start zeroed, so whatever is found in them later was put there by
    // copy_gco_entity.
    gco_data target[4] = {};
    source[0].header = create_entity_header(601, GCO_DESIGN);
    source[0].entity = create_design(900, "D", 6, 1, 2, 1.0);
    source[1].header = create_entity_header(601, GCO_DETAIL);
    source[1].entity = create_detail(2700, 2, ids);
    source[2].header = create_entity_header(601, GCO_DITTO);
    source[2].entity = create_ditto(2710, 1, 1.0, identity);
    source[3].header = create_entity_header(601, GCO_GROUP);
    source[3].entity = create_detail(2701, 2, ids);

    for (int id = 0; id < 4; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(copy_gco_entity(source, id, target, id), 0);
        ASSERT_NE(target[id].entity, nullptr);
        EXPECT_NE(target[id].entity, source[id].entity);
    }
    EXPECT_STREQ(static_cast<design*>(target[0].entity)->name, "D");
    // Through the dispatcher a detail stays a detail and a group stays a group, and the group's
    // slot also receives its NUM_ALLOC count of 2.
    EXPECT_EQ(static_cast<detail*>(target[1].entity)->type, GCO_DETAIL);
    EXPECT_EQ(static_cast<ditto*>(target[2].entity)->detail_id, 1);
    EXPECT_EQ(static_cast<detail*>(target[3].entity)->type, GCO_GROUP);
    int32_t count = 0;
    EXPECT_EQ(get_num_alloc_attribute(target, 3, &count), 0);
    EXPECT_EQ(count, 2);

    {
        ProgressCapture log;
        for (int id = 0; id < 4; ++id) print_gco_data(&target[id]);
        const std::string text = log.text();
        // This check is needed for the find and rfind comparison below: with no dump at all both
        // would return npos and compare equal.
        EXPECT_NE(text.find("GCO DETAIL OBJECT STRUCTURE"), std::string::npos);
        EXPECT_NE(text.find("GCO DITTO OBJECT STRUCTURE"), std::string::npos);
        EXPECT_EQ(text.find("DESIGN"), std::string::npos);   // no dump for designs
        // One detail dump: the group (type 45) is not dumped.
        EXPECT_EQ(text.find("GCO DETAIL OBJECT STRUCTURE"), text.rfind("GCO DETAIL OBJECT STRUCTURE"));
    }
    for (gco_data* slots : {source, target}) {
        for (int id = 0; id < 4; ++id) {
            free_gco_entity(slots, id);
            EXPECT_EQ(slots[id].entity, nullptr);
            free_entity_header(&slots[id].header);
            // Not every slot has an attribute list, so the free is made only where one exists; the
            // target slot of the group has one, holding NUM_ALLOC.
            if (slots[id].attributes) free_attributes(&slots[id].attributes);
        }
    }
}
