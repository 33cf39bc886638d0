// Test support of the view writers: view_3d entities with their camera,
// clip-plane, annotation and mask attributes, and the capture list and view
// boxes reset around each test.
#ifndef KW_TESTS_JT_PMI_VIEW_TEST_SUPPORT_H
#define KW_TESTS_JT_PMI_VIEW_TEST_SUPPORT_H

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "gco/attribute_list.h"
#include "gco/objects/drawings_views.h"
#include "jt/output_preparation.h"
#include "jt/pmi_associations.h"
#include "jt/pmi_test_support.h"
#include "jt/pmi_views.h"

// Builds the input of a view test inside the fixture's block: add_view appends the entity and
// returns its id, and the attribute helpers hang data on an id already in the block, so the entity
// has to come first. The capture list, the scan count and the two extents boxes are not declared
// here and carry over between tests. SetUp therefore puts them in a known state after the base
// SetUp, and TearDown clears up before the base TearDown.
class PmiViewTest : public PmiWriterTest {
protected:
    void SetUp() override {
        PmiWriterTest::SetUp();
        clear_capture_list();
        view_scan_entity_count = -1;
        model_extents_box = extents_box{{0, 0, 0}, {10, 20, 30}};
        view_extents_box = model_extents_box;
    }
    void TearDown() override {
        clear_capture_list();
        clear_solid_split_table();
        view_scan_entity_count = -1;
        PmiWriterTest::TearDown();
    }

    int32_t add_view(const char* name, const double x[3] = nullptr, const double y[3] = nullptr,
                     const double origin[3] = nullptr, char usage = 'n') {
        static const double ox[3] = {1, 0, 0}, oy[3] = {0, 1, 0}, o0[3] = {0, 0, 0};
        gco_view_3d* v = create_view_3d(3401, name, origin ? origin : o0, x ? x : ox, y ? y : oy);
        return b.add(GCO_VIEW_3D, v, usage);
    }
    void point_attr(int32_t id, const char* name, double a, double c, double d) {
        // The parameters skip the letter b because that name has to keep meaning the fixture's
        // block below.
        const double v[3] = {a, c, d};
        attach_double_attribute(b.block.gco_data, id, 444445, name, 3, v);
    }
    void text_attr(int32_t id, int key, const char* text) {
        add_text_attribute_k_u(b.block.gco_data, id, key, "T", text, ATTR_KNOWN);
    }
    void int_attr(int32_t id, int key, int value) {
        add_int_attribute_k_u(b.block.gco_data, id, key, "I", value, ATTR_KNOWN);
    }
    void double_attr(int32_t id, int key, double value) {
        add_double_attribute_k_u(b.block.gco_data, id, key, "D", value, ATTR_KNOWN);
    }
    // A mask row of bits bits, all shown, then the ids in hidden cleared.
    void mask_attr(int32_t id, int bits, std::initializer_list<int> hidden = {}) {
        gco_attribute_list* list =
            create_attributes(1900, 1, 1, static_cast<int>(ATTR_KNOWN), "VIEW ENT VIS BITMASK", static_cast<int>('i'),
                              2, bits, 0);
        // Integer division plus one leaves room for a partial byte: 10 bits take 2 bytes, 16 bits
        // take 3.
        const size_t bytes = static_cast<size_t>(bits / 8 + 1);
        auto* mask = static_cast<unsigned char*>(std::malloc(bytes));
        std::memset(mask, 0xFF, bytes);
        // Bits count from the high end of each byte: id 10 clears 0x20 in byte 1. An id must stay
        // below 8 times the byte count.
        for (int h : hidden) mask[h / 8] &= static_cast<unsigned char>(~(0x80u >> (h % 8)));
        list->attributes[0].values[1].mask = mask;
        gco_data& slot = b.block.gco_data[id];
        if (!slot.attributes) {
            slot.attributes = list;
        } else {
            // An empty slot takes over the list itself; here the list stays local and is freed
            // after the call.
            add_entity_attributes(b.block.gco_data, id, list);
            free_attributes(&list);
        }
    }
    static double distance(const double* a, const double* c) {
        return std::sqrt((a[0] - c[0]) * (a[0] - c[0]) + (a[1] - c[1]) * (a[1] - c[1]) + (a[2] - c[2]) * (a[2] - c[2]));
    }
};

#endif
