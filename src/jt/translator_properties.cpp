// Translator and unit properties (see translator_properties.h).
#include "jt/translator_properties.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/program_code.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "jt/cad_property_map.h"
#include "jt/node_properties.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

// Stamps a JT node with properties that describe the translation: version, title, toolkit,
// configuration, units and data source. put_translator_properties is the entry point. It reads
// version and title from the design in slot 0 whatever index it is given, and falls back to
// built-in texts. Unit names come from output_unit_scale through output_unit_names, so length and
// mass names follow the same scale. The BOM rows come last, read from slot index, and only when
// that slot holds a design.
constexpr int kKeyTranslatorVersion = 33300002;
constexpr int kKeyTitle = 33300003;
constexpr size_t kMaxComposedText = 255;      // longest version, title, toolkit or configuration text
constexpr uint32_t kCatiaV4SourceSystem = 1;

// Titles by source-system code, used when the design has no TITLE attribute.
const char* source_system_title(uint32_t code) {
    return code == kCatiaV4SourceSystem ? "CATIA V4" : "GCO model";
}

std::string cut(std::string text) {
    if (text.size() > kMaxComposedText) text.resize(kMaxComposedText);
    return text;
}

// Value text of the first row with key on the design (slot 0); false when none.
bool design_attribute_text(gco_block* block, int key, std::string& text) {
    int row = -1;
    if (find_attribute_by_key(block->gco_data, 0, key, &row) != 0) return false;
    return format_attribute_value(block, 0, row, text) == 0;
}

// Writes a property the writer composes: same name and default key, kind 'u'.
void add_composed(JtkHierarchy* node, const char* name, const std::string& value) {
    add_node_property(node, name, name, value.c_str(), nullptr, ATTR_UNKNOWN);
}

// Attaches each BOM_PROPERTY row of slot index as a numbered property. The rows are counted first
// because the zero padding depends on the total.
void put_bom_rows(gco_block* block, int index, JtkHierarchy* node) {
    const gco_attribute_list* list = block->gco_data[index].attributes;
    if (!list || !list->attributes) return;
    int rows = 0;
    for (int r = 0; r < list->num_attributes; ++r)
        if (std::strcmp(list->attributes[r].name, "BOM_PROPERTY") == 0) ++rows;
    // Must precede the width calculation, since the logarithm of zero has no finite value to
    // convert to int.
    if (rows == 0) return;
    // Decimal digits of the row count: 9 rows give 1, 10 rows give 2, 100 rows give 3. With 10
    // rows the names run from BOM_PROPERTY_00 to BOM_PROPERTY_09.
    const int width = static_cast<int>(std::log10(static_cast<double>(rows))) + 1;

    CadPropertyMapping mapping;
    std::string stem = "BOM_PROPERTY";
    int state = instance_attribute_mode() ? NODE_PROP_STATE_INSTANCE : 0;
    if (map_property_name("BOM_PROPERTY", &mapping)) {
        // A mapping with another code suppresses the BOM rows altogether.
        if (mapping.code != CAD_PROP_AS_GIVEN && mapping.code != CAD_PROP_AS_GIVEN_HIDDEN) return;
        stem = mapping.target;
        // Hidden replaces the instance state; a plain as-given mapping keeps it.
        if (mapping.code == CAD_PROP_AS_GIVEN_HIDDEN) state = NODE_PROP_STATE_HIDDEN;
    }
    int counter = 0;
    for (int r = 0; r < list->num_attributes; ++r) {
        const gco_attribute& a = list->attributes[r];
        if (std::strcmp(a.name, "BOM_PROPERTY") != 0) continue;
        // A row without a text value is still passed on, with an empty string.
        const char* text = (a.value_type == 't' && a.num_values > 0 && a.values && a.values[0].t) ? a.values[0].t : "";
        // The row number with leading zeros to the width of the row count.
        std::string number = std::to_string(counter);
        if (number.size() < static_cast<size_t>(width)) number.insert(0, static_cast<size_t>(width) - number.size(), '0');
        // The counter moves only when the attach call reports non-zero, so a row that is not
        // attached leaves no gap in the numbering.
        if (attach_node_property(node, (stem + "_" + number).c_str(), text, state)) ++counter;
    }
}

}  // namespace

OutputUnitNames output_unit_names(double unit_mm) {
    static const struct {
        double unit;
        OutputUnitNames names;
    } rows[] = {
        {1.0, {"millimeters", "kilograms", 4}}, {25.4, {"inches", "pounds", 6}},
        {10.0, {"centimeters", "kilograms", 4}}, {1000.0, {"meters", "kilograms", 4}},
        {304.8, {"feet", "pounds", 6}},          {914.4, {"yards", "pounds", 6}},
    };
    // The tolerance is 0.1 mm and the listed units lie further apart than twice that, so at most
    // one row matches: 25.45 gives inches, while 2.0 matches none and falls back to millimeters.
    for (const auto& row : rows)
        if (std::fabs(unit_mm - row.unit) <= 0.1) return row.names;
    return {"millimeters", "kilograms", 4};
}

// A positive output_units overrides the model's units; zero or a negative value means it is not
// set.
double output_unit_scale() {
    return run_options.output_units > 0 ? run_options.output_units : run_options.units;
}

void put_translator_properties(gco_block* block, int index, JtkHierarchy* node) {
    if (!block || !block->gco_data || block->num_ents < 1 || !node) return;

    // Shared buffer: version takes its own copy before the title lookup reuses it.
    std::string text;
    const std::string version = design_attribute_text(block, kKeyTranslatorVersion, text) ? text : KW_TRANSLATOR_VERSION;
    add_composed(node, "Translator Version", cut("Borvane Solutions Mirafleet Version " + version));

    const std::string title = design_attribute_text(block, kKeyTitle, text) ? text : source_system_title(block->source_system);
    add_composed(node, "Translator Title", cut(title));

    add_composed(node, "Translator Toolkit",
                 cut(std::string("JT Open JTTK Version ") + JtkVersion::version() + " (Build: " + JtkVersion::build() + ")"));

    const char* config = run_options.opts_config && run_options.opts_config[0] ? run_options.opts_config : "(none)";
    add_composed(node, "Translator Config", cut(config));

    const OutputUnitNames units = output_unit_names(output_unit_scale());
    add_composed(node, "JT_PROP_MEASUREMENT_UNITS", units.length_name);

    CadPropertyMapping mapping;
    // A mapping for CAD_MASS_UNITS takes precedence over the node's own mass unit field. If its
    // code is neither of the as-given ones, the mass unit is written nowhere. Without a mapping,
    // only a unit node receives it.
    if (map_property_name("CAD_MASS_UNITS", &mapping)) {
        if (mapping.code == CAD_PROP_AS_GIVEN || mapping.code == CAD_PROP_AS_GIVEN_HIDDEN)
            attach_node_property(node, mapping.target.c_str(), units.mass_name,
                                 mapping.code == CAD_PROP_AS_GIVEN_HIDDEN ? NODE_PROP_STATE_HIDDEN : 0);
    } else if (JtkUnitHierarchy* unit_node = dynamic_cast<JtkUnitHierarchy*>(node)) {
        unit_node->setMassUnits(units.mass_code);
    }

    add_composed(node, "CAD_SOURCE", run_options.data_source);

    if (index >= 0 && index < block->num_ents && slot_entity_type(block->gco_data, index) == GCO_DESIGN)
        put_bom_rows(block, index, node);
}
