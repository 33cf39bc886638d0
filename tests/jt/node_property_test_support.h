// Test support of the node property writers: a block with a design in slot 0,
// the process-wide property state reset around every test, and the
// properties of a node read back by key.
#ifndef KW_TESTS_JT_NODE_PROPERTY_TEST_SUPPORT_H
#define KW_TESTS_JT_NODE_PROPERTY_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/config_values.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "jt/cad_property_map.h"
#include "jt/jt_output_test_support.h"
#include "jt/node_properties.h"
#include "jt/selection_sets.h"
#include "platform/jtk/jtk_entity_factory.h"

class NodePropertyTest : public JtOutputTest {
protected:
    void SetUp() override {
        JtOutputTest::SetUp();
        JtkEntityFactory::init(0, 0, nullptr);
        reset_cad_property_mapping();
        reset_node_property_state();
        SelectionSetList::instance().init();
        install_config_block_reader(nullptr);
        restore_kept_options();
        design_ = b.add(GCO_DESIGN, create_design(-1), 'n');
        node_ = JtkEntityFactory::createAssembly("NODE");
    }
    void TearDown() override {
        reset_cad_property_mapping();
        reset_node_property_state();
        SelectionSetList::instance().init();
        install_config_block_reader(nullptr);
        restore_kept_options();
        JtkEntityFactory::fini();
        JtOutputTest::TearDown();
    }

    // The options that survive from run to run, as a process starts with them;
    // the data source as the run driver sets it.
    static void restore_kept_options() {
        std::strncpy(run_options.data_source, "CATIA", sizeof run_options.data_source - 1);
        run_options.pmi_if_level = 0;
        run_options.disable_multi_line_attribs = 1;
        run_options.inst_attrs = 0;
        run_options.collapse_hierarchy = -1;
    }

    // A detail (member of nothing) with the given members.
    int32_t add_detail() { return b.add(GCO_DETAIL, create_detail(0), 'g'); }

    // Uses a mapping file holding text.
    void use_mapping(const std::string& text) {
        const std::string file = write_file(path("map.csv"), text);
        set_text_option(run_options.cad_prop_map_file, file);
    }
    static void set_text_option(char*& option, const std::string& value) {
        std::free(option);
        option = strdup(value.c_str());
    }

    // Properties of a node in order.
    struct Prop {
        std::string key;     // property key
        std::string value;   // value text
        int state;           // state code
    };
    static std::vector<Prop> props(JtkHierarchy* node) {
        std::vector<Prop> out;
        for (const JtkProperty* p : node->properties())
            out.push_back({p->getKey().str(), p->getValueText().str(), p->getStateCode()});
        return out;
    }
    // The properties whose key is key.
    static std::vector<Prop> named(JtkHierarchy* node, const std::string& key) {
        std::vector<Prop> out;
        for (const Prop& p : props(node))
            if (p.key == key) out.push_back(p);
        return out;
    }
    // Properties of the node that come from attribute rows: the translator,
    // unit, source and time-stamp properties left out.
    static std::vector<Prop> attribute_props(JtkHierarchy* node) {
        std::vector<Prop> out;
        for (const Prop& p : props(node)) {
            if (p.key.compare(0, 11, "Translator ") == 0 || p.key == "JT_PROP_MEASUREMENT_UNITS" ||
                p.key == "CAD_SOURCE" || p.key == "Time stamp")
                continue;
            out.push_back(p);
        }
        return out;
    }
    // The value of the one property of key; "<absent>" or "<repeated>" otherwise.
    static std::string value(JtkHierarchy* node, const std::string& key) {
        std::vector<Prop> found = named(node, key);
        if (found.empty()) return "<absent>";
        if (found.size() > 1) return "<repeated>";
        return found[0].value;
    }

    TestBlock b;
    int32_t design_ = -1;
    JtkAssembly* node_ = nullptr;
};

#endif
