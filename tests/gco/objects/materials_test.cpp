/*
 * Checks how material records and their parameters are created, copied, dumped and freed, and what
 * is returned and reported when the input is bad or memory runs out. A numeric code steers
 * creation and with it ownership: 3501 copies the caller's parameter records, 3502 takes them
 * over, and 0 or -1 gives an empty default. After a failed call the caller still owns its records
 * under either code. Whole objects are compared through their dump text, and errors by matching
 * stderr against gco_report. The last test runs the same operations through the entity slots.
 */
#include "gco/objects/materials.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_error.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"

namespace {

// The capture must exist before print_material runs, and its text is read while it is still alive.
// Each call uses a fresh capture, so dumps do not run together.
std::string material_dump(const material* object) {
    ProgressCapture log;
    print_material(object);
    return log.text();
}

// Both parameter counts are zero, so no rd->analysis or rd->render lines appear between them and
// the end line.
const char* const default_dump =
    "----------- GCO MATERIAL OBJECT STRUCTURE ------------\n"
    "<char*>        rd->name = \n"
    "<char*>        rd->family = \n"
    "<short>        rd->type = 0\n"
    "<int>          rd->num_analysis_parameters = 0\n"
    "<int>          rd->num_render_parameters = 0\n"
    "---------------------- END ---------------------------\n";

// A parameter of two 16-bit values 1 and -2.
material_parameter* short_parameter() {
    // The array is gone once the function returns, so the record has to hold its own copies of the
    // values.
    const int16_t values[2] = {1, -2};
    return create_material_parameter(3601, 'k', 7, "POISSON", 's', 2, values);
}

// A parameter of two texts.
material_parameter* text_parameter() {
    // The null second text is deliberate. The record is still created, and the dump in
    // FullCodeCopiesParametersAndDumps shows that item as a line with nothing after the equals
    // sign.
    const char* texts[2] = {"steel", nullptr};
    return create_material_parameter(3601, 'u', 3, "GRADE", 't', 2, texts);
}

}  // namespace

TEST(CreateMaterial, DefaultMaterialDump) {
    // Both default codes disregard the remaining arguments: the name "ignored" does not reach the
    // object, and the type is dumped as 0 although 5 was passed.
    for (int code : {0, -1}) {
        material* object = create_material(code, "ignored", "ignored", 5);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->object_type, GCO_MATERIAL);
        EXPECT_STREQ(object->name, "");
        EXPECT_STREQ(object->family, "");
        EXPECT_EQ(object->analysis, nullptr);
        EXPECT_EQ(object->render, nullptr);
        EXPECT_EQ(material_dump(object), default_dump);
        free_material(&object);
        EXPECT_EQ(object, nullptr);
    }
}

TEST(CreateMaterial, BadCodeGivesTypeCodeOnly) {
    material* object = nullptr;
    // A code outside the known set is reported, yet an object still comes back with little more
    // than its object_type set. A caller cannot detect this error by testing for null, and has to
    // free the result as usual.
    EXPECT_EQ(stderr_of([&] { object = create_material(3503, "N", "F", 2); }),
              gco_report(2, "create_material", bad_create));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->object_type, GCO_MATERIAL);
    EXPECT_EQ(object->name, nullptr);
    EXPECT_EQ(object->type, 0);
    EXPECT_EQ(check_null_structure(GCO_MATERIAL, &object), 0);

    material* copy = copy_material(&object);   // no name: a default material
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(material_dump(copy), default_dump);
    free_material(&copy);
    free_material(&object);
}

TEST(MaterialParameter, PackedValuesByFormat) {
    const char chars[2] = {'a', 'Z'};
    const double doubles[2] = {7.85, -0.5};
    const float floats[2] = {1.5f, 2.25f};
    const int32_t ints[2] = {-70000, 42};
    const int16_t shorts[2] = {1, -2};
    const char* texts[2] = {"x", "yz"};
    struct Case {
        char format;
        const void* values;
        std::string first, second;   // slot values as text
    };
    // The values pointer is untyped and the format letter says how to read it. The row with 'x'
    // gives an unknown letter real integers, and both slots are expected to stay 0 rather than
    // take -70000 and 42.
    const Case cases[] = {
        {'c', chars, "a", "Z"},     {'d', doubles, "7.85", "-0.5"}, {'f', floats, "1.5", "2.25"},
        {'i', ints, "-70000", "42"}, {'s', shorts, "1", "-2"},       {'t', texts, "x", "yz"},
        {'x', ints, "0", "0"},
    };
    // Reads the one member that belongs to the format, since the other members of a slot say
    // nothing useful about it. The floating values are chosen so that %g prints them back exactly
    // as written in the table, for example 7.85.
    auto slot_text = [](const material_parameter* p, int i) -> std::string {
        const material_value& v = p->item[i];
        char buffer[64];
        switch (p->format) {
            case 'c': return std::string(1, v.char_value);
            case 'd': std::snprintf(buffer, sizeof buffer, "%g", v.double_value); return buffer;
            case 'f': std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v.float_value)); return buffer;
            case 'i': return std::to_string(v.int_value);
            case 's': return std::to_string(v.short_value);
            case 't': return v.text_value;
            default: return std::to_string(v.int_value);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        material_parameter* p = create_material_parameter(3601, 'k', 9, "NAME", c.format, 2, c.values);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->unknown, 'k');
        EXPECT_EQ(p->type, 9);
        EXPECT_STREQ(p->ctype, "NAME");
        EXPECT_EQ(p->format, c.format);
        EXPECT_EQ(p->numitems, 2);
        EXPECT_EQ(slot_text(p, 0), c.first);
        EXPECT_EQ(slot_text(p, 1), c.second);

        // Code 3602 builds a record from an existing one. Reading its slots again after the source
        // is freed would expose any text shared between the two.
        material_parameter* copy = create_material_parameter(3602, p);
        ASSERT_NE(copy, nullptr);
        free_material_parameter(&p);   // the copy owns its own texts
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(slot_text(copy, 0), c.first);
        EXPECT_EQ(slot_text(copy, 1), c.second);
        free_material_parameter(&copy);
    }
}

TEST(MaterialParameter, DefaultsAndBadInput) {
    material_parameter* p = create_material_parameter(-1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->unknown, 'u');
    EXPECT_EQ(p->type, 0);
    EXPECT_STREQ(p->ctype, "");
    EXPECT_EQ(p->format, 'c');
    EXPECT_EQ(p->numitems, 0);
    EXPECT_EQ(p->item, nullptr);
    free_material_parameter(&p);

    // As with create_material, an unknown code is reported but still returns a record, here with a
    // null ctype. Freeing has to cope with such a half-filled record.
    EXPECT_EQ(stderr_of([&] { p = create_material_parameter(3600); }),
              gco_report(2, "create_material_parameter", bad_create));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ctype, nullptr);
    free_material_parameter(&p);

    // These counts lie just outside the accepted range: the item count is a short, so 32767 is the
    // largest it can hold. The refusal has to come before the values are read, because "abcd" is
    // far too small for 32768 integers.
    for (int count : {-1, 32768}) {
        EXPECT_EQ(stderr_of([&] { p = create_material_parameter(3601, 'u', 0, "N", 'i', count, "abcd"); }),
                  gco_report(2, "create_material_parameter", bad_create));
        EXPECT_EQ(p, nullptr);
    }
    // A positive count with no values is a different error from a bad count: null_pointer with
    // level 7 instead of bad_create with level 2. Here nothing is returned.
    EXPECT_EQ(stderr_of([&] { p = create_material_parameter(3601, 'u', 0, "N", 'i', 2, nullptr); }),
              gco_report(7, "create_material_parameter", null_pointer));
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(stderr_of([&] { p = create_material_parameter(3602, nullptr); }),
              gco_report(7, "create_material_parameter", null_pointer));
    EXPECT_EQ(p, nullptr);

    // Freeing accepts both a holder that is already empty and a null address.
    material_parameter* none = nullptr;
    free_material_parameter(&none);
    free_material_parameter(nullptr);
}

TEST(CreateMaterial, FullCodeCopiesParametersAndDumps) {
    material_parameter* analysis[1] = {short_parameter()};
    material_parameter* render[1] = {text_parameter()};
    material* object = create_material(3501, "STEEL", "METAL", 3, 1, analysis, 1, render);
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object->analysis[0], analysis[0]);
    free_material_parameter(&analysis[0]);   // the caller keeps its own records with 3501
    free_material_parameter(&render[0]);
    // The caller's records are already freed at this point, so a correct dump proves that texts
    // and values were copied in depth and not just the pointers.
    EXPECT_EQ(material_dump(object),
              "----------- GCO MATERIAL OBJECT STRUCTURE ------------\n"
              "<char*>        rd->name = STEEL\n"
              "<char*>        rd->family = METAL\n"
              "<short>        rd->type = 3\n"
              "<int>          rd->num_analysis_parameters = 1\n"
              "<char>         rd->analysis[0]->unknown = k\n"
              "<int>          rd->analysis[0]->type = 7\n"
              "<char*>        rd->analysis[0]->ctype = POISSON\n"
              "<char>         rd->analysis[0]->format = s\n"
              "<short>        rd->analysis[0]->numitems = 2\n"
              "<short>        rd->analysis[0]->item[0].short_value = 1\n"
              "<short>        rd->analysis[0]->item[1].short_value = -2\n"
              "<int>          rd->num_render_parameters = 1\n"
              "<char>         rd->render[0]->unknown = u\n"
              "<int>          rd->render[0]->type = 3\n"
              "<char*>        rd->render[0]->ctype = GRADE\n"
              "<char>         rd->render[0]->format = t\n"
              "<short>        rd->render[0]->numitems = 2\n"
              "<char*>        rd->render[0]->item[0].text_value = steel\n"
              "<char*>        rd->render[0]->item[1].text_value = \n"
              "---------------------- END ---------------------------\n");

    material* copy = copy_material(&object);
    ASSERT_NE(copy, nullptr);
    // The text is saved before the original is freed, which lets the copy be checked when nothing
    // it might have shared is left.
    const std::string original = material_dump(object);
    free_material(&object);
    EXPECT_EQ(material_dump(copy), original);
    free_material(&copy);
}

TEST(CreateMaterial, TakeOverCodeOwnsGivenRecords) {
    material_parameter* analysis[2] = {short_parameter(), text_parameter()};
    material* object = create_material(3502, "M", "F", 1, 2, analysis, 0, nullptr);
    ASSERT_NE(object, nullptr);
    // The very same pointers sit in the object, so the caller must not free them after a
    // successful call; doing so would free each record twice.
    EXPECT_EQ(object->analysis[0], analysis[0]);
    EXPECT_EQ(object->analysis[1], analysis[1]);
    EXPECT_EQ(object->render, nullptr);
    free_material(&object);   // frees the records it was given; the sanitizer sees any leak
}

TEST(CreateMaterial, CountsThatDoNotMatchTheirArrays) {
    material_parameter* given[2] = {short_parameter(), nullptr};
    // A non-null marker that is never dereferenced. It proves that the first failing call really
    // returns null, which a variable starting out as null could not show.
    material* object = reinterpret_cast<material*>(1);
    EXPECT_EQ(stderr_of([&] { object = create_material(3501, "M", "F", 0, -1, nullptr, 0, nullptr); }),
              gco_report(2, "create_material", bad_create));
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(stderr_of([&] { object = create_material(3501, "M", "F", 0, 0, nullptr, 2, nullptr); }),
              gco_report(7, "create_material", null_pointer));
    EXPECT_EQ(object, nullptr);
    // The array exists but its second entry is null, so the entries themselves must be checked
    // too. Under 3502 the valid first record must not be taken over before the second is found
    // missing.
    for (int code : {3501, 3502}) {
        EXPECT_EQ(stderr_of([&] { object = create_material(code, "M", "F", 0, 2, given, 0, nullptr); }),
                  gco_report(7, "create_material", null_pointer));
        EXPECT_EQ(object, nullptr);
    }
    free_material_parameter(&given[0]);   // still the caller's after the failures
}

TEST(CreateMaterial, NoMemoryLeavesGivenRecordsWithTheCaller) {
    for (int code : {3501, 3502}) {
        // Each pass lets the allocation failure strike one step later, starting at 0. The loop has
        // no condition of its own: it ends when creation finishes without reaching the chosen
        // failure, by which time each earlier step has failed once.
        for (int fail_at = 0;; ++fail_at) {
            SCOPED_TRACE(std::to_string(code) + " at " + std::to_string(fail_at));
            // The records are built anew in each pass, and before the failure is armed, so only
            // allocations made by the call under test can fail.
            material_parameter* analysis[1] = {short_parameter()};
            material_parameter* render[2] = {text_parameter(), short_parameter()};
            material* object = nullptr;
            bool reached = false;
            {
                AllocationFailure failure(fail_at);
                std::string out =
                    stderr_of([&] { object = create_material(code, "M", "F", 0, 1, analysis, 2, render); });
                // The result is kept in a variable because failure ends with this block, before
                // the cleanup below runs.
                reached = failure.failed();
                if (reached) {
                    EXPECT_EQ(object, nullptr);
                    EXPECT_NE(out, "");
                }
            }
            if (!reached) {
                ASSERT_NE(object, nullptr);
                free_material(&object);
                // After success under 3501 the object has its own copies and the caller's three
                // records remain to be freed. Under 3502 free_material has already released them.
                if (code == 3501) {
                    free_material_parameter(&analysis[0]);
                    for (auto& p : render) free_material_parameter(&p);
                }
                break;
            }
            // A failed call leaves all three records with the caller, whatever the code, so they
            // are freed here without looking at it.
            free_material_parameter(&analysis[0]);
            for (auto& p : render) free_material_parameter(&p);
        }
    }
}

TEST(CopyMaterial, EmptyHolderAndNoMemory) {
    material* none = nullptr;
    material* copy = reinterpret_cast<material*>(1);
    EXPECT_EQ(stderr_of([&] { copy = copy_material(&none); }), gco_report(1, "copy_material", bad_object));
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(stderr_of([&] { copy = copy_material(nullptr); }), gco_report(1, "copy_material", bad_object));

    material_parameter* render[1] = {text_parameter()};
    // Code 3502 hands the parameter to source, so the single free_material at the end covers both.
    material* source = create_material(3502, "M", "F", 0, 0, nullptr, 1, render);
    for (int fail_at = 0;; ++fail_at) {
        SCOPED_TRACE(fail_at);
        AllocationFailure failure(fail_at);
        std::string out = stderr_of([&] { copy = copy_material(&source); });
        if (!failure.failed()) {
            ASSERT_NE(copy, nullptr);
            free_material(&copy);
            break;
        }
        EXPECT_EQ(copy, nullptr);
        // The report is searched for rather than compared as a whole, since the step that ran out
        // of memory may write a message of its own as well.
        EXPECT_NE(out.find(gco_report(1, "copy_material", bad_object)), std::string::npos);
    }
    free_material(&source);
}

TEST(MaterialDispatch, CopyPrintAndFreeBySlot) {
    material_parameter* analysis[1] = {short_parameter()};
    gco_data source[1] = {};
    gco_data target[1] = {};
    source[0].header = create_entity_header(601, GCO_MATERIAL);
    source[0].entity = create_material(3502, "STEEL", "METAL", 2, 1, analysis, 0, nullptr);
    // The copy goes from slot to slot and returns 0 on success. Both slots are freed separately
    // below, so the target has to receive a material of its own.
    EXPECT_EQ(copy_gco_entity(source, 0, target, 0), 0);
    ASSERT_NE(target[0].entity, nullptr);
    EXPECT_STREQ(static_cast<material*>(target[0].entity)->name, "STEEL");
    {
        ProgressCapture log;
        print_gco_data(&target[0]);
        EXPECT_NE(log.text().find("rd->analysis[0]->item[1].short_value = -2\n"), std::string::npos);
    }
    // The braces turn both arrays into pointers to their first slot, so one loop body cleans up
    // source and target. In each slot the entity goes before the header, which carries its type.
    for (gco_data* slots : {source, target}) {
        free_gco_entity(slots, 0);
        EXPECT_EQ(slots[0].entity, nullptr);
        free_entity_header(&slots[0].header);
    }
}
