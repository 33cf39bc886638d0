/*
 * Checks how entity headers are created, copied, printed and freed, and how the calls on a
 * gco_data slot treat its header, lists and entity. The tests own the headers they create or copy,
 * and free_entity_header takes the pointer's address so that it can set it to null. Error reports
 * are caught with stderr_of and printed text with ProgressCapture, and both are compared in full.
 * The slot tests build on empty_slot and clean up with free_slot, which leaves the entity alone
 * because it points at a local int.
 */
#include "gco/entity_header.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/gco_types.h"
#include "gco/relations.h"
#include "gco_test_support.h"

namespace {

// The expected values of one header, written as a brace list in this order; a 0 in a char field
// means the NUL character, not the digit '0'.
struct HeaderFields {
    int type;
    int layer;
    char realm;
    int realm_id;
    char status;
    char visible;
    char usage;
};

// The assertion on null ends only this helper, so the calling test carries on after a failure. The
// helper returns void because ASSERT macros need that.
void expect_header(const entity_header* h, const HeaderFields& f, const char* what) {
    ASSERT_NE(h, nullptr) << what;
    EXPECT_EQ(h->entity_type, f.type) << what;
    EXPECT_EQ(h->layer_number, f.layer) << what;
    EXPECT_EQ(h->realm, f.realm) << what;
    EXPECT_EQ(h->realm_id, f.realm_id) << what;
    EXPECT_EQ(h->status, f.status) << what;
    EXPECT_EQ(h->visible, f.visible) << what;
    EXPECT_EQ(h->usage, f.usage) << what;
}

}  // namespace

// Code 0 gives an all-zero header and -1 the defaults with type 1. Code 601 takes the type and
// keeps the other defaults, and 600 takes every field but realm_id, which starts at 0.
TEST(CreateEntityHeader, ByCreationCode) {
    struct Case { const char* what; entity_header* header; HeaderFields expected; std::string report; };
    std::string out;
    Case cases[] = {
        {"code 0", create_entity_header(0), {0, 0, 0, 0, 0, 0, 0}, ""},
        {"code -1", create_entity_header(-1), {1, 0, 'm', 0, 'y', 'y', 'n'}, ""},
        {"code 601", create_entity_header(601, 25), {25, 0, 'm', 0, 'y', 'y', 'n'}, ""},
        {"code 600", create_entity_header(600, 3, 7, 'd', 'n', 'n', 'g'), {3, 7, 'd', 0, 'n', 'n', 'g'}, ""},
    };
    // By reference, so that the free can set the pointer in the case itself to null.
    for (auto& c : cases) {
        expect_header(c.header, c.expected, c.what);
        free_entity_header(&c.header);
        EXPECT_EQ(c.header, nullptr);
    }

    entity_header* bad = nullptr;
    // A code that is not known still returns a header, of type 17 with the rest zero, along with
    // the report, so it has to be freed like the others.
    out = stderr_of([&] { bad = create_entity_header(602, 25); });
    EXPECT_EQ(out, gco_report(2, "create_entity_header", "BAD ARGUMENT SENT TO CREATELIB"));
    expect_header(bad, {17, 0, 0, 0, 0, 0, 0}, "bad code");
    free_entity_header(&bad);
}

TEST(CreateEntityHeader, NoMemoryGivesNullAndReport) {
    entity_header* header = nullptr;
    std::string out = stderr_of([&] {
        // The object lives only inside the lambda, so it is gone before the results are compared.
        AllocationFailure failure(0);
        header = create_entity_header(-1);
    });
    EXPECT_EQ(header, nullptr);
    EXPECT_EQ(out, gco_report(6, "create_entity_header", "MALLOC / REALLOC RETURNED A NULL POINTER"));
}

TEST(CopyEntityHeader, CopiesFieldsAndRealmId) {
    entity_header* source = create_entity_header(600, 24, 12, 'v', 'y', 'n', 'g');
    // The create call has no argument for realm_id, so it is set by hand to show that the copy
    // carries it.
    source->realm_id = 42;
    entity_header* copy = copy_entity_header(&source);
    expect_header(copy, {24, 12, 'v', 42, 'y', 'n', 'g'}, "full copy");
    EXPECT_NE(copy, source);
    free_entity_header(&copy);
    free_entity_header(&source);

    entity_header* zero = create_entity_header(0);
    zero->realm_id = 9;
    zero->layer_number = 5;   // not copied: a header of type 0 is empty
    copy = copy_entity_header(&zero);
    // For type 0 only realm_id comes across: 9 is kept, while layer 5 turns into 0.
    expect_header(copy, {0, 0, 0, 9, 0, 0, 0}, "empty copy");
    free_entity_header(&copy);
    free_entity_header(&zero);
}

TEST(EntityHeaderHolders, EmptyHoldersReportCode1) {
    entity_header* empty = nullptr;
    // Starts as a non-null dummy that is never followed, so the null check below proves that the
    // call really returned null.
    entity_header* result = reinterpret_cast<entity_header*>(1);
    EXPECT_EQ(stderr_of([&] { result = copy_entity_header(&empty); }),
              gco_report(1, "copy_entity_header", "BAD OBJECT TYPE"));
    EXPECT_EQ(result, nullptr);
    // A null holder address is reported in the same way as a holder with a null pointer in it.
    EXPECT_EQ(stderr_of([&] { result = copy_entity_header(nullptr); }),
              gco_report(1, "copy_entity_header", "BAD OBJECT TYPE"));
    EXPECT_EQ(stderr_of([&] { free_entity_header(&empty); }), gco_report(1, "free_entity_header", "BAD OBJECT TYPE"));
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(stderr_of([&] { free_entity_header(nullptr); }), gco_report(1, "free_entity_header", "BAD OBJECT TYPE"));
}

TEST(PrintEntityHeader, WritesEveryFieldThroughTheInfoLevel) {
    entity_header* header = create_entity_header(600, 25, 3, 'd', 'y', 'n', 'g');
    header->realm_id = 4;
    ProgressCapture capture;
    print_entity_header(header);
    // Printing null adds nothing: the expected text holds a single block.
    print_entity_header(nullptr);
    EXPECT_EQ(capture.text(),
              "----------- GCO HEADER OBJECT STRUCTURE -----------\n"
              "<int>\t hd->entity_type = 25\n"
              "<long>\t hd->layer_number = 3\n"
              "<char>\t hd->realm = d\n"
              "<int>\t hd->realm_id = '4'\n"
              "<char>\t hd->status = 'y'\n"
              "<char>\t hd->visible = 'n'\n"
              "<char>\t hd->usage = g\n"
              "---------------------- END ---------------------------\n");
    free_entity_header(&header);
}

// ------------------------------------------------------------ dispatch by type

namespace {

// Both ids start at -1 and every pointer at null, so whatever a call fills in stands out.
gco_data empty_slot() { return gco_data{-1, -1, nullptr, nullptr, nullptr, nullptr}; }

// The null checks are needed because free_entity_header reports an error for an empty holder.
void free_slot(gco_data& slot) {
    if (slot.header) free_entity_header(&slot.header);
    if (slot.relations) free_relations(&slot.relations);
    if (slot.attributes) free_attributes(&slot.attributes);
}

}  // namespace

TEST(FreeGcoEntity, TypesWithoutAnObjectAreLeftAlone) {
    int object = 0;
    for (int type : {5, 12, 17, 18, 19, 20, 21, 43, 0, 49, 200}) {
        gco_data slot = empty_slot();
        slot.header = create_entity_header(601, type);
        // A stack variable must not reach free, so these types have to leave the pointer
        // untouched.
        slot.entity = &object;
        free_gco_entity(&slot, 0);
        EXPECT_EQ(slot.entity, &object) << type;
        free_slot(slot);
    }
    // Without a header there is no type to go by, and the entity is left as it is.
    gco_data no_header = empty_slot();
    no_header.entity = &object;
    free_gco_entity(&no_header, 0);
    EXPECT_EQ(no_header.entity, &object);
    // A null array and a negative index must both return quietly.
    free_gco_entity(nullptr, 0);
    free_gco_entity(&no_header, -1);
}

// The -1 concerns only the entity: ids, header, relations and attributes are still copied, and the
// caller has to free them.
TEST(CopyGcoEntity, UnsupportedTypeCopiesSlotPartsAndFails) {
    int object = 0;
    for (int type : {11, 14, 15, 26, 27, 30, 5, 43}) {
        gco_data source = empty_slot();
        source.he_id = 77;
        source.tg_id = 3;
        source.header = create_entity_header(600, type, 2, 'm', 'y', 'y', 'n');
        source.relations = create_relations(1700, 1, 1, 'a', 2);
        source.attributes = create_attributes(1900, 1, 1001, 'k', "TAG", 't', 1, "solid");
        source.entity = &object;
        gco_data target = empty_slot();
        ProgressCapture capture;
        EXPECT_EQ(copy_gco_entity(&source, 0, &target, 0), -1) << type;
        EXPECT_EQ(capture.text(), "Error in copy gco_data entity - unsupported type " + std::to_string(type) + "\n");
        EXPECT_EQ(target.he_id, 77);
        EXPECT_EQ(target.tg_id, 3);
        ASSERT_NE(target.header, nullptr);
        EXPECT_NE(target.header, source.header);
        EXPECT_EQ(target.header->entity_type, type);
        ASSERT_NE(target.relations, nullptr);
        EXPECT_EQ(target.relations->num_relations, 1);
        ASSERT_NE(target.attributes, nullptr);
        EXPECT_STREQ(target.attributes->attributes[0].values[0].t, "solid");
        // The entity stays null rather than shared, so the two slots never refer to the same
        // object.
        EXPECT_EQ(target.entity, nullptr);
        free_slot(source);
        // Freeing both slots works only if the copies share no memory with the source.
        free_slot(target);
    }
}

TEST(CopyGcoEntity, SlotWithoutListsOrHeader) {
    gco_data source = empty_slot();
    source.he_id = 5;
    gco_data target = empty_slot();
    // The report comes from copying the missing header; missing relations and attributes are
    // passed over without one.
    std::string out = stderr_of([&] { EXPECT_EQ(copy_gco_entity(&source, 0, &target, 0), -1); });
    EXPECT_EQ(out, gco_report(1, "copy_entity_header", "BAD OBJECT TYPE"));
    EXPECT_EQ(target.he_id, 5);
    EXPECT_EQ(target.header, nullptr);
    EXPECT_EQ(target.relations, nullptr);
    EXPECT_EQ(target.attributes, nullptr);
    EXPECT_EQ(copy_gco_entity(nullptr, 0, &target, 0), -1);
    EXPECT_EQ(copy_gco_entity(&source, -1, &target, 0), -1);
}

TEST(PrintGcoData, SlotHeaderAndObject) {
    const std::string slot_lines =
        "----------- GCO_DATA OBJECT ----------- \n"
        " \n<int>     he_id  12\n \n"
        " \n<int>     tg_id  -1\n \n";
    const std::string header_lines =
        "----------- GCO HEADER OBJECT STRUCTURE -----------\n"
        "<int>\t hd->entity_type = 29\n"
        "<long>\t hd->layer_number = 0\n"
        "<char>\t hd->realm = m\n"
        "<int>\t hd->realm_id = '0'\n"
        "<char>\t hd->status = 'y'\n"
        "<char>\t hd->visible = 'y'\n"
        "<char>\t hd->usage = n\n"
        "---------------------- END ---------------------------\n";
    int object = 0;
    gco_data slot = empty_slot();
    slot.he_id = 12;
    {
        ProgressCapture capture;
        print_gco_data(&slot);
        // Without a header the output stops after the ids, with no line about the null entity.
        EXPECT_EQ(capture.text(), slot_lines);
    }
    slot.header = create_entity_header(601, 29);
    {
        ProgressCapture capture;
        print_gco_data(&slot);
        EXPECT_EQ(capture.text(), slot_lines + header_lines + "gco_data.entity = NULL\n");
    }
    // For type 29 a non-null entity adds no text; it only makes the NULL line go away.
    slot.entity = &object;
    {
        // Each step has its own capture in its own block, so its text starts empty.
        ProgressCapture capture;
        print_gco_data(&slot);
        print_gco_data(nullptr);
        EXPECT_EQ(capture.text(), slot_lines + header_lines);
    }
    free_slot(slot);
}
