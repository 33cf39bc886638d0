// Attribute listing (see the header).
#include "postread/attribute_listing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/containers/char_list.h"
#include "base/containers/uint_list.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "base/string_utils.h"
#include "base/text_file.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/well_known_attributes.h"
#include "gco/live_entities.h"

namespace {

// Turns the attribute rows of live entities into name and value texts and writes them to a listing
// file. For the design, the instances and their details, write_attribute_listing calls
// collect_entity_attributes, which filters the rows and takes ordinary values from
// attribute_value_text. The names and values travel in two parallel vectors that are refilled for
// each entity. The filter names sit in one process-wide list that has to be loaded before
// collecting: while attr_file_include is set, a row whose name is not in it is dropped.
constexpr int kParameterNameKey = 44448;
constexpr int kParameterValueKey = 44449;
constexpr int kMaskKey = 1;               // visibility mask row: its cells are no texts
constexpr size_t kSmallestEstimate = 256;
constexpr size_t kEstimatePerValue = 64;

const char* const kSeparator = "\n--------------------------------------------------------------------\n";
const char* const kMassPropertyNames[5] = {"Volume mm3", "Area   mm2", "CofG x mm ", "CofG y mm ", "CofG z mm "};

// Attribute names to list, filled from the attr_file_include files of every
// run of the process and never cleared.
Generic_Char_List& include_names() {
    static Generic_Char_List names;
    return names;
}

// Null when the slot is not live, has no attribute list, or row lies outside 0 to num_attributes -
// 1. The result points into the entity's own list, so the caller must not free it.
gco_attribute* row_at(gco_data* slots, int32_t num_ents, int32_t id, int row) {
    const gco_data* slot = live_slot(slots, num_ents, id);
    if (!slot || !slot->attributes || !slot->attributes->attributes) return nullptr;
    if (row < 0 || row >= slot->attributes->num_attributes) return nullptr;
    return &slot->attributes->attributes[row];
}

// The text of a text row (its first value), null when it has none.
const char* row_text(const gco_attribute& row) {
    if (row.value_type != 't' || row.key == kMaskKey || row.num_values < 1 || !row.values) return nullptr;
    return row.values[0].t;
}

// Stops at the shorter of the two vectors, so a name without a value is never written.
void write_pairs(FILE* file, const std::vector<std::string>& names, const std::vector<std::string>& values) {
    for (size_t k = 0; k < names.size() && k < values.size(); ++k)
        std::fprintf(file, "\t%s = %s\n", names[k].c_str(), values[k].c_str());
}

}  // namespace

int read_name_list_file(const char* path, Generic_Char_List* names) {
    if (!path || !names) return -1;
    FILE* file = std::fopen(path, "r");
    if (!file) {
        log_warn("Attribute name list file %s cannot be opened - no attribute will be listed\n", path);
        return -1;
    }
    std::string line;
    int number = 0;
    int c;
    bool at_end = false;
    while (!at_end) {
        c = std::fgetc(file);
        at_end = (c == EOF);
        if (!at_end && c != '\n') {
            // The line stops growing at 1024 characters, one past the limit. That is enough for
            // the length test below to recognise it as too long, without holding an endless line
            // in memory.
            if (line.size() <= static_cast<size_t>(KW_NAME_LIST_LINE_MAX)) line += static_cast<char>(c);
            continue;
        }
        // A last line without a line feed is still taken, while a file that ends in a line feed
        // yields no extra empty name. An empty line further up does reach the list as an empty
        // name.
        if (at_end && line.empty()) break;
        ++number;
        if (line.size() > static_cast<size_t>(KW_NAME_LIST_LINE_MAX)) {
            log_warn("Attribute name list file %s: line %d is longer than %d characters - ignored\n", path, number,
                     KW_NAME_LIST_LINE_MAX);
        } else {
            // Files with CR LF line ends would otherwise leave a carriage return on each name, and
            // no attribute name would match. The length test above has already counted that
            // character.
            const size_t end = line.find('\r');
            if (end != std::string::npos) line.resize(end);
            names->addTo(line.c_str());
        }
        line.clear();
    }
    std::fclose(file);
    return 0;
}

int attribute_value_text(gco_data* slots, int32_t num_ents, int32_t id, int row, std::string* text) {
    if (!text) return 0;
    text->clear();
    const gco_attribute* attribute = row_at(slots, num_ents, id, row);
    if (!attribute || !attribute->values) return 0;
    if (attribute->value_type == 't') {
        const char* value = row_text(*attribute);
        if (!value) return 0;
        *text = value;
        for (char& ch : *text)
            if (ch == '\n' || ch == '\r') ch = ' ';
        return text->empty() ? 0 : 1;
    }
    // 64 bytes are ample: the longest text comes from "%.16g", about 23 characters with sign,
    // point and exponent.
    char number[64];
    for (int k = 0; k < attribute->num_values; ++k) {
        const gco_attribute_value& value = attribute->values[k];
        int n = 0;
        switch (attribute->value_type) {
            case 'c': n = std::snprintf(number, sizeof number, "%c", value.c); break;
            case 'd': n = std::snprintf(number, sizeof number, "%.16g", value.d); break;
            // Six digits suit the precision of a float. With "%.16g" the float 0.1 would read
            // 0.1000000014901161.
            case 'f': n = std::snprintf(number, sizeof number, "%.6g", static_cast<double>(value.f)); break;
            case 'i': n = std::snprintf(number, sizeof number, "%d", value.i); break;
            case 's': n = std::snprintf(number, sizeof number, "%d", static_cast<int>(value.s)); break;
            // A row of any other type adds nothing for any of its values, so the text stays empty
            // and the result is 0.
            default: continue;
        }
        if (n <= 0) continue;
        // The blank goes before each value but the first, so 'd' values 1.5 and 2 give "1.5 2"
        // with no blank at either end.
        if (!text->empty()) *text += ' ';
        *text += number;
    }
    return text->empty() ? 0 : 1;
}

int collect_entity_attributes(gco_block* block, int32_t id, std::vector<std::string>* names,
                              std::vector<std::string>* values) {
    if (!block || !names || !values) return 0;
    names->clear();
    values->clear();
    gco_data* slots = block->gco_data;
    const gco_data* slot = live_slot(slots, block->num_ents, id);
    if (!slot || !slot->attributes || !slot->attributes->attributes) return 0;
    // The filter depends on the option alone, not on whether names were read: with the option set
    // and an empty list, no row passes.
    const bool filtered = run_options.attr_file_include != nullptr;
    std::vector<std::string> parameter_names;
    std::vector<std::string> parameter_values;
    for (int r = 0; r < slot->attributes->num_attributes; ++r) {
        const gco_attribute& row = slot->attributes->attributes[r];
        log_debug("[%d] attr name %s\n", r, row.name);
        if (filtered) {
            if (!include_names().contains(row.name)) {
                log_debug("Filter Attribute [%s] from node [%d]\n", row.name, id);
                continue;
            }
            log_debug("Include Attribute[%s] from node[% d]\n", row.name, id);
        }
        if (row.key == ATTR_KEY_MPROPS) {
            // The five values come from get_solid_mass_properties, not from the row itself; a
            // nonzero result leaves the row out. The filter above has tested the row's own name,
            // so that name, and not the five labels, is what a name list must hold.
            double properties[5];
            if (get_solid_mass_properties(slots, id, properties) != 0) continue;
            for (int k = 0; k < 5; ++k) {
                char number[64];
                std::snprintf(number, sizeof number, "%.3f", properties[k]);
                names->push_back(kMassPropertyNames[k]);
                values->push_back(number);
            }
            continue;
        }
        // Names and values are gathered apart, because they can only be paired once all rows are
        // read. A name row with text ends here; a value row goes on and is also listed under its
        // own row name.
        if (row.key == kParameterNameKey || row.key == kParameterValueKey) {
            const char* text = row_text(row);
            if (text) {
                (row.key == kParameterNameKey ? parameter_names : parameter_values).push_back(text);
                if (row.key == kParameterNameKey) continue;
            }
        }
        const char* text = row_text(row);
        // The size is judged before the text is built. A text row counts its length, any other row
        // 64 per value: 500 values give 32000 and are kept, 501 give 32064 and are left out. The
        // minimum of 256 never decides this and shows only in the debug log.
        size_t estimate = row.value_type == 't' ? (text ? std::strlen(text) : 0)
                                                : kEstimatePerValue * static_cast<size_t>(row.num_values > 0 ? row.num_values : 0);
        if (estimate < kSmallestEstimate) estimate = kSmallestEstimate;
        if (estimate > static_cast<size_t>(KW_ATTRIBUTE_TEXT_MAX)) {
            log_warn("Very Large (32K plus) attribute detected [%s] (ignored)\n", row.name);
            continue;
        }
        std::string value;
        // The result is not tested: a row without text, such as the mask row, is listed with an
        // empty value.
        attribute_value_text(slots, block->num_ents, id, r, &value);
        log_debug("attr key  = [%s](%d)\n", row.name, static_cast<int>(std::strlen(row.name)));
        log_debug("attr val  = [%s](%d)\n", value.c_str(), static_cast<int>(estimate));
        names->push_back(row.name);
        if (!is_utf8_string(value.c_str())) {
            // The converted text is a malloc buffer owned here and freed after copying. If the
            // conversion returns null, the value stays as it was.
            char* converted = latin1_to_utf8(value.c_str());
            if (converted) value = converted;
            std::free(converted);
        }
        values->push_back(value);
    }
    // Pairing goes by position, the first name with the first value. With, say, two names and
    // three values there is no telling which belong together, so none is added.
    if (parameter_names.size() == parameter_values.size()) {
        for (size_t k = 0; k < parameter_names.size(); ++k) {
            log_debug("param attr key  = [%s]\n", parameter_names[k].c_str());
            log_debug("param attr val  = [%s]\n", parameter_values[k].c_str());
            names->push_back(parameter_names[k]);
            values->push_back(parameter_values[k]);
        }
    }
    return static_cast<int>(names->size());
}

void write_attribute_listing(gco_block* block) {
    if (!block) return;
    // Loaded before the listing path is tested, because collect_entity_attributes filters by this
    // list even when no listing is written. Names from an earlier run stay in it.
    if (run_options.attr_file_include) read_name_list_file(run_options.attr_file_include, &include_names());
    const char* path = run_options.attributes_file;
    if (!path) return;
    FILE* file = std::fopen(path, "w");
    if (!file) {
        log_error("Attribute listing file %s cannot be created - no attribute listing written\n", path);
        return;
    }
    std::fputs("Attributes in GCO\n\n", file);
    gco_data* slots = block->gco_data;
    const int32_t n = block->num_ents;
    std::vector<std::string> names;
    std::vector<std::string> values;

    for (int32_t id = 0; id < n; ++id) {
        if (live_type(slots, n, id) != GCO_DESIGN) continue;
        if (collect_entity_attributes(block, id, &names, &values) > 0) {
            std::fputs("Design Ent Attrs\n\n", file);
            write_pairs(file, names, values);
        }
        // Only the first live design in id order is listed, whether or not it had attributes.
        break;
    }

    Generic_UInt_List written_details;
    for (int32_t id = 0; id < n; ++id) {
        const ditto* instance = live_object<ditto>(slots, n, id, GCO_DITTO);
        if (!instance) continue;
        if (collect_entity_attributes(block, id, &names, &values) > 0) {
            std::fputs(kSeparator, file);
            std::fprintf(file, "Ditto Ent Attrs - (instance_node) (%d) -> (part_node) (%d) \n\n", id,
                         instance->detail_id);
            write_pairs(file, names, values);
        }
        const int32_t detail_id = instance->detail_id;
        // The test for a negative id comes first, since the cast would turn -1 into a large
        // valid-looking number. The detail is noted before its attributes are collected, so one
        // without attributes is not tried again at its next instance.
        if (detail_id < 0 || written_details.contains(static_cast<uint32_t>(detail_id))) continue;
        written_details.addTo(static_cast<uint32_t>(detail_id));
        if (collect_entity_attributes(block, detail_id, &names, &values) > 0) {
            std::fputs(kSeparator, file);
            std::fprintf(file, "Detail Ent Attrs - (part_node) (%d)\n\n", detail_id);
            write_pairs(file, names, values);
        }
    }
    std::fputs(kSeparator, file);
    std::fputs(kSeparator, file);
    std::fclose(file);
}
